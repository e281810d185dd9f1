// quelta-track --publish against a real mosquitto broker started here, with a real
// subscriber: what is published, what is retained, and what happens when the broker goes
// away, refuses, or the tool dies.
#include "JsonLines.h"
#include "MqttBroker.h"
#include "MqttSubscriber.h"
#include "Scenes.h"
#include "ToolChecks.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>

#include <csignal>
#include <sstream>

using namespace std::chrono_literals;

namespace {

// The raw text of one field of a flat JSON object ("box" gives "[1,2,3,4]"); "" when absent.
std::string JsonField(const std::string& json, const std::string& key) {
    const std::string name = "\"" + key + "\":";
    const size_t start = json.find(name);
    if (start == std::string::npos)
        return "";
    size_t end = start + name.size();
    for (int depth = 0; end < json.size(); ++end) {
        const char c = json[end];
        depth += c == '[' ? 1 : c == ']' ? -1 : 0;
        if (depth == 0 && (c == ',' || c == '}'))
            break;
    }
    return json.substr(start + name.size(), end - start - name.size());
}

std::vector<std::string> Payloads(const std::vector<CMqttMessage>& messages) {
    std::vector<std::string> payloads;
    for (const CMqttMessage& message : messages)
        payloads.push_back(message.Payload);
    return payloads;
}

long long FrameOf(const CMqttMessage& position) {
    return std::stoll(JsonField(position.Payload, "frame"));
}

// Listens on a localhost port and never accepts, its queue filled at once: the kernel then
// drops every further connection attempt without a word, as a host that has fallen silent does.
class CSilentListener {
public:
    explicit CSilentListener(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const auto* where = reinterpret_cast<const sockaddr*>(&address);
        const int listener = Keep(socket(AF_INET, SOCK_STREAM, 0));
        const int on = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        Listening = bind(listener, where, sizeof address) == 0 && listen(listener, 0) == 0;
        for (int i = 0; Listening && i < 3; ++i)
            connect(Keep(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0)), where, sizeof address);
    }
    ~CSilentListener() {
        for (int fd : Sockets)
            close(fd);
    }
    CSilentListener(const CSilentListener&) = delete;
    CSilentListener& operator=(const CSilentListener&) = delete;

    bool Listens() const { return Listening; }

private:
    int Keep(int fd) {
        Sockets.push_back(fd);
        return fd;
    }
    std::vector<int> Sockets;
    bool Listening = false;
};

class CliPublish : public testing::Test {
protected:
    void SetUp() override {
        if (!Broker.Problem().empty())
            GTEST_SKIP() << "no MQTT broker for this test: " << Broker.Problem();
        Subscriber = std::make_unique<CMqttSubscriber>(Broker.Port(), "cam/#");
        ASSERT_TRUE(Subscriber->WaitSubscribed(10s)) << "the subscriber's subscription";
    }

    size_t CsvLines() const { return CompleteRows(ReadFile(OutFile(Dir.Path()))).size(); }
    // Waits until the subscriber has heard `count` messages on `topic`.
    bool Heard(const std::string& topic, size_t count, std::chrono::milliseconds limit = 20s) {
        return Subscriber->WaitFor(
            [&](const std::vector<CMqttMessage>& all) {
                return std::count_if(all.begin(), all.end(), [&](const CMqttMessage& m) {
                           return m.Topic == topic;
                       }) >= static_cast<long>(count);
            },
            limit);
    }

    CMqttBroker Broker;
    CScratchFolder Dir;
    std::unique_ptr<CMqttSubscriber> Subscriber;
};

// Each position carries the numbers of the frame's CSV line; present says 1 and 0 as the
// mark comes and goes; the broker keeps the last status and presence for later subscribers.
TEST_F(CliPublish, PositionsMatchTheCsvAndPresenceAndStatusAreRetained) {
    WriteFile(Dir / "limits.qta", SettingsText(BoundsAround(MarkBgr, 14)));
    cv::imwrite(Dir / "a.png", DiscScene({320, 240}, {60, 100}, 15, 3));
    cv::imwrite(Dir / "none.png", Background({320, 240}, 4));
    cv::imwrite(Dir / "b.png", DiscScene({320, 240}, {250, 180}, 12, 5));
    const CToolRun run = RunTrack({"--settings", "limits.qta", "--publish", Broker.Url("cam"),
                                   "a.png", "none.png", "b.png", "b.png"},
                                  Dir.Path());
    ASSERT_EQ(run.Status, 0) << run.Err;
    ASSERT_TRUE(Heard("cam/status", 2)) << "waited for online and offline";

    const auto rows = run.Rows();
    const auto positions = Subscriber->On("cam/position");
    ASSERT_EQ(positions.size(), rows.size() - 1);
    for (size_t i = 0; i < positions.size(); ++i) {
        const std::string& json = positions[i].Payload;
        const auto& row = rows[i + 1];
        SCOPED_TRACE(json);
        EXPECT_EQ(JsonField(json, "frame"), row[0]);
        EXPECT_EQ(JsonField(json, "found"), row[1] == "1" ? "true" : "false");
        EXPECT_EQ(JsonField(json, "regions"), row[2]);
        EXPECT_GT(std::stod(JsonField(json, "time")), 1.5e9);  // Unix seconds, not uptime
        if (row[1] != "1") {
            EXPECT_EQ(JsonField(json, "x"), "");
            EXPECT_EQ(JsonField(json, "box"), "");
            continue;
        }
        EXPECT_EQ(JsonField(json, "box"),
                  "[" + row[3] + "," + row[4] + "," + row[5] + "," + row[6] + "]");
        EXPECT_EQ(JsonField(json, "x"), row[7]);
        EXPECT_EQ(JsonField(json, "y"), row[8]);
        EXPECT_EQ(JsonField(json, "row"), row[9]);
        EXPECT_EQ(JsonField(json, "col"), row[10]);
    }
    EXPECT_EQ(Payloads(Subscriber->On("cam/present")), (std::vector<std::string>{"1", "0", "1"}));
    EXPECT_EQ(Payloads(Subscriber->On("cam/status")),
              (std::vector<std::string>{"online", "offline"}));
    EXPECT_EQ(Subscriber->Messages().back().Topic, "cam/status") << "offline after every position";

    CMqttSubscriber late(Broker.Port(), "cam/#");
    ASSERT_TRUE(late.WaitSubscribed(10s));
    ASSERT_TRUE(late.WaitFor([](const auto& all) { return all.size() >= 2; }, 10s))
        << "waited for the retained status and presence";
    for (const CMqttMessage& message : late.Messages()) {
        EXPECT_TRUE(message.Retained) << message.Topic;
        EXPECT_NE(message.Topic, "cam/position") << "positions are not retained";
    }
    EXPECT_EQ(Payloads(late.On("cam/status")), std::vector<std::string>{"offline"});
    EXPECT_EQ(Payloads(late.On("cam/present")), std::vector<std::string>{"1"});
}

// With a colour set, TOPIC/marks carries each frame's JSON line, the same text as stdout's,
// and TOPIC/NAME/present each colour's presence, retained; the first colour's topics go on.
TEST_F(CliPublish, MarksAndEveryColoursPresenceArePublished) {
    WriteFile(Dir / "limits.qta", SettingsText(BoundsAround(MarkBgr, 14)));
    cv::imwrite(Dir / "a.png", DiscScene({320, 240}, {60, 100}, 15, 3));
    cv::imwrite(Dir / "none.png", Background({320, 240}, 4));
    const CToolRun run =
        RunTrack({"--colour", "disc", "--colour", "never", "--settings", "limits.qta", "--format",
                  "jsonl", "--publish", Broker.Url("cam"), "a.png", "none.png", "a.png"},
                 Dir.Path());
    ASSERT_EQ(run.Status, 0) << run.Err;
    ASSERT_TRUE(Heard("cam/status", 2)) << "waited for online and offline";

    const std::vector<QJsonObject> lines = JsonLines(run.Out);
    ASSERT_EQ(lines.size(), 3u);
    std::vector<std::string> stdoutLines;
    std::istringstream out(run.Out);
    for (std::string line; std::getline(out, line);)
        stdoutLines.push_back(line);
    EXPECT_EQ(Payloads(Subscriber->On("cam/marks")), stdoutLines);
    EXPECT_EQ(lines[1]["marks"].toArray().size(), 1) << "the disc held, lost in frame 1";
    EXPECT_EQ(Payloads(Subscriber->On("cam/disc/present")),
              (std::vector<std::string>{"1", "0", "1"}));
    EXPECT_EQ(Payloads(Subscriber->On("cam/never/present")), std::vector<std::string>{"0"});
    EXPECT_EQ(Payloads(Subscriber->On("cam/present")), (std::vector<std::string>{"1", "0", "1"}));
    EXPECT_EQ(Subscriber->On("cam/position").size(), 3u);

    CMqttSubscriber late(Broker.Port(), "cam/#");
    ASSERT_TRUE(late.WaitSubscribed(10s));
    ASSERT_TRUE(late.WaitFor([](const auto& all) { return all.size() >= 4; }, 10s))
        << "waited for the retained status and three presences";
    for (const CMqttMessage& message : late.Messages())
        EXPECT_NE(message.Topic, "cam/marks") << "marks are not retained";
    EXPECT_EQ(Payloads(late.On("cam/disc/present")), std::vector<std::string>{"1"});
    EXPECT_EQ(Payloads(late.On("cam/never/present")), std::vector<std::string>{"0"});
}

// The broker stops and comes back while the test camera runs: the CSV goes on without a
// gap, nothing from the broker's absence is delivered late, and after reconnecting the tool
// says online, its presence and positions again. A signal then ends it cleanly.
TEST_F(CliPublish, BrokerRestartMidRunResumesWithoutReplayingTheGap) {
    auto track = StartTrack({"--click", "160,120", "--frames", "1000000", "--publish",
                             Broker.Url("cam"), "testcam:320x240@30"},
                            Dir.Path());
    ASSERT_TRUE(Heard("cam/position", 10)) << "waited for the first positions";
    Broker.Stop();
    const long long brokerGone = static_cast<long long>(CsvLines());
    ASSERT_TRUE(WaitUntil([&] { return CsvLines() > static_cast<size_t>(brokerGone) + 30; }, 20s))
        << "waited for tracking to go on without the broker";
    const long long brokerBack = static_cast<long long>(CsvLines()) - 1;
    ASSERT_TRUE(Broker.Start()) << Broker.Problem();
    const size_t heardBefore = Subscriber->Messages().size();
    ASSERT_TRUE(Subscriber->WaitFor(
        [&](const std::vector<CMqttMessage>& all) {
            bool online = false, present = false, position = false;
            for (size_t i = heardBefore; i < all.size(); ++i) {
                online |= all[i].Topic == "cam/status" && all[i].Payload == "online";
                present |= all[i].Topic == "cam/present";
                position |= all[i].Topic == "cam/position" && FrameOf(all[i]) > brokerBack;
            }
            return online && present && position;
        },
        30s))
        << "waited for online, present and new positions after the restart";

    track->Signal(SIGTERM);
    ASSERT_EQ(track->WaitExit(20s), std::optional<int>(0)) << ReadFile(ErrFile(Dir.Path()));
    ASSERT_TRUE(Subscriber->WaitFor(
        [](const auto& all) {
            return all.back().Topic == "cam/status" && all.back().Payload == "offline";
        },
        10s))
        << "waited for offline at the end";
    for (const CMqttMessage& position : Subscriber->On("cam/position"))
        EXPECT_FALSE(FrameOf(position) > brokerGone && FrameOf(position) < brokerBack)
            << "frame " << FrameOf(position) << " was made while the broker was away";
    const auto rows = CompleteRows(ReadFile(OutFile(Dir.Path())));
    for (size_t i = 1; i < rows.size(); ++i)
        ASSERT_EQ(rows[i][0], std::to_string(i - 1)) << "the CSV has a gap";
    EXPECT_NE(Broker.Log().find("Received DISCONNECT from quelta-track-" +
                                std::to_string(track->Id()) + "-"),
              std::string::npos)
        << "the tool did not end its session cleanly";
}

// The broker's host falls silent while the tool tries to reconnect: that attempt hangs, and a
// signal must still end the tool promptly and cleanly.
TEST_F(CliPublish, SilentBrokerHostDoesNotHoldUpTheEnd) {
    auto track = StartTrack(
        {"--frames", "1000000", "--publish", Broker.Url("cam"), "testcam:160x120@30"}, Dir.Path());
    ASSERT_TRUE(Heard("cam/position", 5)) << "waited for the first positions";
    Subscriber.reset();  // its own reconnection would hang in the silence too
    Broker.Stop();
    CSilentListener silent(Broker.Port());
    ASSERT_TRUE(silent.Listens()) << "cannot listen on the broker's port";
    // The first reconnection starts a second after the loss; two seconds of frames later it
    // is waiting for an answer that never comes.
    const size_t lines = CsvLines();
    ASSERT_TRUE(WaitUntil([&] { return CsvLines() > lines + 60; }, 20s))
        << "waited for tracking to go on without the broker";
    track->Signal(SIGTERM);
    EXPECT_EQ(track->WaitExit(10s), std::optional<int>(0))
        << "did not end within 10 s of the signal: " << ReadFile(ErrFile(Dir.Path()));
}

// Killed, the tool cannot say goodbye: the broker's last will says offline for it.
TEST_F(CliPublish, LastWillSaysOfflineWhenTheToolIsKilled) {
    auto track = StartTrack(
        {"--frames", "1000000", "--publish", Broker.Url("cam"), "testcam:160x120@30"}, Dir.Path());
    ASSERT_TRUE(Heard("cam/position", 3)) << "waited for positions";
    ASSERT_EQ(Payloads(Subscriber->On("cam/status")), std::vector<std::string>{"online"});
    track->Kill();
    ASSERT_TRUE(Heard("cam/status", 2, 15s)) << "waited for the last will";
    EXPECT_EQ(Subscriber->On("cam/status").back().Payload, "offline");
    EXPECT_EQ(Broker.Log().find("Received DISCONNECT from"), std::string::npos);
}

// Publishing must not change what a closed output does to the tool: `quelta-track ... | head`
// ends it, as it does without --publish.
TEST_F(CliPublish, ClosedOutputEndsTheToolAsWithoutPublishing) {
    const std::string fifo = Dir / "out.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    CChildProcess track({{QUELTA_TRACK, "--frames", "1000000", "--publish", Broker.Url("cam"),
                          "testcam:160x120@30"},
                         Dir.Path().string(),
                         fifo,
                         ErrFile(Dir.Path())});
    ASSERT_TRUE(Heard("cam/position", 3)) << "waited for positions";
    close(reader);
    const std::optional<int> status = track.WaitExit(20s);
    ASSERT_TRUE(status) << "still running 20 s after its output was closed";
    EXPECT_EQ(*status, 128 + SIGPIPE);
}

// Escapes let the password hold '@', ':' and '/'; a wrong password is refused at once.
TEST(CliPublishLogin, UserAndPasswordFromTheAddressLogIn) {
    CScratchFolder dir;
    const std::string login = MosquittoPasswordFile(dir.Path(), "cam", "p@ss:w/rd");
    if (login.empty())
        GTEST_SKIP() << "mosquitto_passwd cannot make a password file";
    CMqttBroker broker(login);
    if (!broker.Problem().empty())
        GTEST_SKIP() << "no MQTT broker for this test: " << broker.Problem();
    cv::imwrite(dir / "a.png", DiscScene({64, 48}, {30, 20}, 5));
    CToolRun run =
        RunTrack({"--publish", broker.Url("cam", "cam:p%40ss%3Aw%2Frd"), "a.png"}, dir.Path());
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(broker.Log().find("Received DISCONNECT from quelta-track-"), std::string::npos);

    run = RunTrack({"--publish", broker.Url("cam", "cam:wrong"), "a.png"}, dir.Path());
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    ASSERT_EQ(run.ErrLines().size(), 1u) << run.Err;
    EXPECT_NE(run.Err.find("refused"), std::string::npos) << run.Err;
}

// A broker that cannot be reached is a bad argument: one line, status 2, no CSV at all.
TEST(CliPublishRefusals, UnreachableBrokersAndMalformedAddressesFailBeforeAnyFrame) {
    CScratchFolder dir;
    cv::imwrite(dir / "a.png", DiscScene({64, 48}, {30, 20}, 5));
    const std::string nobody = "127.0.0.1:" + std::to_string(FreeLocalPort());
    const std::vector<std::string> addresses = {
        "mqtt://" + nobody + "/cam",        // nothing listens
        "mqtt://no-such-host.invalid/cam",  // unknown host
        "mqtt://localhost",                 // no topic
        "mqtt://localhost/",                // empty topic
        "http://localhost/cam",             // another scheme
        "mqtt://localhost:0/cam",           // port out of range
        "mqtt://localhost:80x/cam",         // port not a number
        "mqtt://localhost/cam/#",           // wildcard topic
        "mqtt://@localhost/cam",            // empty user
        "mqtt://u:%zz@localhost/cam",       // broken escape
        "mqtt://::1/cam",                   // IPv6 without brackets
    };
    for (const std::string& address : addresses) {
        const CToolRun run = RunTrack({"--publish", address, "a.png"}, dir.Path());
        EXPECT_EQ(run.Status, 2) << address;
        EXPECT_EQ(run.Out, "") << address;
        ASSERT_EQ(run.ErrLines().size(), 1u) << address << ": " << run.Err;
    }
}

}  // namespace
