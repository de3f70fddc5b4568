/*
 * Gives tests two MQTT servers on loopback: an installed mosquitto run as a child process, and a
 * broker whose answers the test scripts. In the scripted one a single thread accepts a client,
 * cuts its byte stream into packets, records what a test may check and replies by settings the
 * test can change meanwhile. Settings, record and the current socket number are shared under
 * `mutex_`; sends and the closing of the socket go under `writeMutex_`, which is taken first. Only
 * the broker's thread closes a client's socket: other threads shut it down, and that thread then
 * notices the end.
 */
#include "support/mqtt_brokers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "sandbox/process/tied_child.h"
#include "support/test_runtime.h"

namespace qm::testing {

namespace {

// The first path that exists wins; an empty result means not installed, which `Available` and
// `Start` both test for.
std::string BrokerProgram() {
  for (const char* path : {"/usr/sbin/mosquitto", "/usr/bin/mosquitto"}) {
    if (std::filesystem::exists(path)) return path;
  }
  return {};
}

// A loopback address of the broker's own, 127.200-249.x.y, starting from one that depends on
// the process, and a free port on it. Client sockets take their ports on 127.0.0.1 and other
// test servers listen there or on 127.100-199 (the scripted brokers), so nothing else can take
// the port while the broker is down for a restart.
std::pair<std::string, int> FreeOwnLoopbackAddress() {
  const auto pid = static_cast<unsigned>(::getpid());
  // The process number spreads test processes over the range: 12345 gives 12345 % 50 = 45, so 245,
  // and 246 % 250 + 1 = 247, so the search starts at 127.245.247.2.
  const unsigned second = 200 + pid % 50;
  const unsigned third = (pid / 50) % 250 + 1;
  for (unsigned fourth = 2; fourth < 255; ++fourth) {
    const std::string host = "127." + std::to_string(second) + "." + std::to_string(third) + "." +
                             std::to_string(fourth);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the kernel pick a free port when the socket is bound; `getsockname` then tells
    // which one it was.
    address.sin_port = 0;
    ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      socklen_t length = sizeof address;
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
      ::close(fd);
      return {host, ntohs(address.sin_port)};
    }
    ::close(fd);
  }
  throw std::runtime_error("no free loopback address for the broker");
}

// Reads whole lines from `fd` until one holds `marker` or `limit` passes; false then.
bool ReadUntil(int fd, const std::string& marker, std::chrono::milliseconds limit,
               std::string& seen) {
  const auto end = std::chrono::steady_clock::now() + limit;
  char buffer[512];
  for (;;) {
    // The search covers all text gathered so far, so a marker split between two reads is still
    // found. `seen` also keeps the output for the caller's error message.
    if (seen.find(marker) != std::string::npos) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd waiting{fd, POLLIN, 0};
    // A timeout and an interrupted call both go back to the deadline check above, which alone
    // decides when to give up.
    if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) continue;
    const auto got = ::read(fd, buffer, sizeof buffer);
    // End of output means that the child has ended, so this fails at once instead of waiting out
    // the limit.
    if (got <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(got));
  }
}

// --- MQTT encoding for the scripted broker ---

void PutVarInt(std::string& out, std::uint32_t value) {
  // Seven bits go into each byte, lowest first, and the top bit says that more follow: 321 is 65 +
  // 2 * 128 and becomes 0xC1 0x02. Testing at the end makes 0 come out as one zero byte, which an
  // empty property block needs.
  do {
    auto byte = static_cast<unsigned char>(value % 128);
    value /= 128;
    if (value > 0) byte |= 0x80;
    out.push_back(static_cast<char>(byte));
  } while (value > 0);
}

// High byte first, the order that MQTT uses on the wire; only the low 16 bits of `value` are kept.
void PutU16(std::string& out, int value) {
  out.push_back(static_cast<char>((value >> 8) & 0xff));
  out.push_back(static_cast<char>(value & 0xff));
}

void PutString(std::string& out, const std::string& text) {
  PutU16(out, static_cast<int>(text.size()));
  out += text;
}

// The whole packet of `body`: type byte, remaining length, body.
std::size_t WholeSize(const std::string& body) {
  // The length field is encoded just to learn its width: a body of 200 bytes needs two length
  // bytes, so the packet has 1 + 2 + 200 = 203.
  std::string length;
  PutVarInt(length, static_cast<std::uint32_t>(body.size()));
  return 1 + length.size() + body.size();
}

// `firstByte` holds the packet type in its upper four bits and the flags in the lower four. An
// empty body gives a packet of two bytes.
std::string Packet(int firstByte, const std::string& body) {
  std::string out(1, static_cast<char>(firstByte));
  PutVarInt(out, static_cast<std::uint32_t>(body.size()));
  return out + body;
}

// A cursor over one packet's bytes. A read past the end yields zero or an empty string and sets a
// failure that stays, so a caller can read several fields in a row and check `Ok` once. It refers
// to the string it was given without copying it, so that string must outlive it.
class Reader {
 public:
  explicit Reader(const std::string& data) : data_(data) {}

  bool Ok() const { return ok_; }
  std::size_t Left() const { return ok_ ? data_.size() - at_ : 0; }
  int Byte() {
    if (!Need(1)) return 0;
    return static_cast<unsigned char>(data_[at_++]);
  }
  int U16() {
    // Read in a statement of its own because C++ does not fix the order in which the two operands
    // of `|` are evaluated, and swapped calls would swap the bytes.
    const int high = Byte();
    return high << 8 | Byte();
  }
  std::uint32_t U32() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
      value = value << 8 | static_cast<std::uint32_t>(Byte());
    return value;
  }
  std::uint32_t VarInt() {
    std::uint32_t value = 0;
    // Four bytes of seven bits are the most the format allows; a fourth byte that still asks for
    // more marks the input as malformed.
    for (int shift = 0; shift < 28; shift += 7) {
      const int byte = Byte();
      value |= static_cast<std::uint32_t>(byte & 0x7f) << shift;
      if ((byte & 0x80) == 0) return value;
    }
    ok_ = false;
    return 0;
  }
  std::string String() {
    const auto length = static_cast<std::size_t>(U16());
    if (!Need(length)) return {};
    auto text = data_.substr(at_, length);
    at_ += length;
    return text;
  }
  std::string Rest() {
    if (!ok_) return {};
    auto rest = data_.substr(at_);
    at_ = data_.size();
    return rest;
  }
  Reader Sub(std::size_t length) {
    if (!Need(length)) return Reader(std::string());
    Reader sub(owned_.emplace_back(data_.substr(at_, length)));
    at_ += length;
    return sub;
  }

 private:
  bool Need(std::size_t count) {
    // Compares with what is left rather than adding to `at_`, so a huge `count` cannot wrap
    // around. `at_` never exceeds the size, so the subtraction cannot either.
    if (!ok_ || data_.size() - at_ < count) {
      ok_ = false;
      return false;
    }
    return true;
  }

  const std::string& data_;
  std::size_t at_ = 0;
  bool ok_ = true;
  std::vector<std::string> owned_;
};

struct Properties {
  std::vector<std::uint32_t> subscriptionIdentifiers;
  std::optional<std::string> contentType;
  std::optional<int> payloadFormat;
};

// Reads a property block; unknown identifiers end it as malformed.
bool ReadProperties(Reader& reader, Properties& into, std::size_t* length = nullptr) {
  const auto size = reader.VarInt();
  // Counts the bytes of the block itself, without the length field in front of it.
  if (length != nullptr) *length = size;
  Reader block = reader.Sub(size);
  while (block.Ok() && block.Left() > 0) {
    const int id = static_cast<int>(block.VarInt());
    // The cases are grouped by the form of the value that follows: one byte, two, four, a variable
    // length number, a string or a pair of strings. Values that no test asks for must still be
    // read, or the next identifier would be taken from the middle of one.
    switch (id) {
      case 1:
        into.payloadFormat = block.Byte();
        break;
      case 23:
      case 25:
      case 36:
      case 37:
      case 40:
      case 41:
      case 42:
        block.Byte();
        break;
      case 19:
      case 33:
      case 34:
      case 35:
        block.U16();
        break;
      case 2:
      case 17:
      case 24:
      case 39:
        block.U32();
        break;
      case 11:
        into.subscriptionIdentifiers.push_back(block.VarInt());
        break;
      case 3:
        into.contentType = block.String();
        break;
      case 8:
      case 9:
      case 18:
      case 21:
      case 22:
      case 26:
      case 28:
      case 31:
        block.String();
        break;
      case 38:
        block.String();
        block.String();
        break;
      default:
        // Without knowing the form of the value there is no way to tell where the next property
        // starts.
        return false;
    }
  }
  return block.Ok() && reader.Ok();
}

}  // namespace

// --- MosquittoBroker ---

MosquittoBroker::MosquittoBroker(std::string extraConfig)
    : folder_(std::make_unique<TempFolder>()), extraConfig_(std::move(extraConfig)) {
  // Chosen once and kept, so that each later `Start` listens where clients already expect the
  // broker.
  std::tie(host_, port_) = FreeOwnLoopbackAddress();
  Start();
}

MosquittoBroker::~MosquittoBroker() {
  Stop();
}

bool MosquittoBroker::Available() {
  return !BrokerProgram().empty();
}

void MosquittoBroker::Start() {
  // Makes a second call harmless while the broker runs; it also keeps `Spawn` from assigning to a
  // `drain_` that is still joinable, which would end the program.
  if (pid_ > 0) return;
  const auto program = BrokerProgram();
  if (program.empty()) throw std::runtime_error("mosquitto is not installed");
  const auto config = folder_->Path() / "mosquitto.conf";
  {
    std::ofstream out(config);
    out << "listener " << port_ << " " << host_ << "\n"
        << "allow_anonymous true\n"
        << "persistence false\n"
        << "log_dest stderr\n"
        << "log_type all\n"
        << extraConfig_;
  }
  // A restart right after a kill may find the port still held by the old connections for a
  // moment; the broker then ends at once, and is started again for a bounded time.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    // Fresh for each attempt, so that an address error from an earlier one does not cause another
    // retry.
    std::string seen;
    if (Spawn(program, config.string(), seen)) return;
    // Only a port still in use is worth another attempt; a bad line in `extraConfig_`, for
    // example, fails at once with the broker's own output in the message.
    if (seen.find("Address already in use") == std::string::npos ||
        std::chrono::steady_clock::now() > giveUp) {
      throw std::runtime_error("mosquitto did not start: " + seen);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool MosquittoBroker::Spawn(const std::string& program, const std::string& config,
                            std::string& seen) {
  int output[2];
  if (::pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // Tied to the test: a test that is killed leaves no broker behind.
  std::string why;
  const pid_t pid = sandbox::StartTiedChild(program, {"-c", config},
                                            {.output = output[1], .error = output[1]}, why);
  ::close(output[1]);
  // The parent's copy of the write end is closed by now, on both paths. If it stayed open, reading
  // would not reach the end of output when the child ends, and `drain_` would never finish.
  if (pid < 0) {
    ::close(output[0]);
    throw std::runtime_error("could not start mosquitto: " + why);
  }
  pid_ = pid;
  // Waits for the line in the log that says the broker is up; `pid_` is already set, so that
  // `Stop` can end the child if the line does not come.
  const bool ready = ReadUntil(output[0], " running", std::chrono::seconds(20), seen);
  // Keep reading its log so that it never blocks on a full pipe.
  drain_ = std::thread([fd = output[0]] {
    char buffer[4096];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
    ::close(fd);
  });
  // The drain thread was started even for a failed run, so `Stop` has the same work in both cases:
  // end and reap the child, then join the thread that closes the pipe.
  if (!ready) Stop(true);
  return ready;
}

void MosquittoBroker::Stop(bool kill) {
  if (pid_ > 0) {
    ::kill(pid_, kill ? SIGKILL : SIGTERM);
    // Reaping the child leaves no zombie, and it makes sure that the process is gone before a
    // restart.
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  // Comes after the child has ended, because the thread reads until the write end of the pipe is
  // closed; joining it first would wait for a running broker.
  if (drain_.joinable()) drain_.join();
}

// --- ScriptedBroker ---

ScriptedBroker::ScriptedBroker() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  // An address of its own in 127/8, starting from one that depends on the process.
  const auto pid = static_cast<unsigned>(::getpid());
  // The same scheme as for mosquitto with other divisors: process 12345 gives 100 + 45 = 145 and
  // 123 % 250 + 1 = 124, so the first try is 127.145.124.2.
  const unsigned second = 100 + pid % 100;
  const unsigned third = (pid / 100) % 250 + 1;
  bool bound = false;
  // `bound` is tested before `host_` is written again, so after a success `host_` still names the
  // bound address.
  for (unsigned fourth = 2; fourth < 255 && !bound; ++fourth) {
    host_ = "127." + std::to_string(second) + "." + std::to_string(third) + "." +
            std::to_string(fourth);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(1883);
    ::inet_pton(AF_INET, host_.c_str(), &address.sin_addr);
    bound = ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  if (!bound || ::listen(listener_, 4) != 0) {
    ::close(listener_);
    throw std::runtime_error("the scripted broker found no loopback address");
  }
  if (::pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // Started last, since `Run` uses the listener and the wake pipe from its first step.
  thread_ = std::thread([this] { Run(); });
}

ScriptedBroker::~ScriptedBroker() {
  const char byte = 0;
  // The byte is never read out, so the pipe stays readable: it first ends the poll in `Serve`,
  // then the one in `Run`. The descriptors are closed only after the join, when nothing polls them
  // any more.
  [[maybe_unused]] auto written = ::write(wake_[1], &byte, 1);
  thread_.join();
  ::close(listener_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

// `Handle` copies these values when a CONNECT arrives, so a change does not touch a client that
// has already been answered.
void ScriptedBroker::SetConnack(int reasonCode, std::string reasonString) {
  std::lock_guard lock(mutex_);
  connackCode_ = reasonCode;
  connackReason_ = std::move(reasonString);
}

// Affects QoS 1 only: a QoS 2 PUBLISH is answered regardless.
void ScriptedBroker::WithholdPubAck(bool withhold) {
  std::lock_guard lock(mutex_);
  withholdPubAck_ = withhold;
}

void ScriptedBroker::SetAckCodes(int pubAckCode, int subAckCode) {
  std::lock_guard lock(mutex_);
  pubAckCode_ = pubAckCode;
  subAckCode_ = subAckCode;
}

void ScriptedBroker::SetMaximumPacketSize(std::uint32_t bytes) {
  std::lock_guard lock(mutex_);
  maximumPacketSize_ = bytes;
}

void ScriptedBroker::WithholdConnack(bool withhold) {
  std::lock_guard lock(mutex_);
  withholdConnack_ = withhold;
}

bool ScriptedBroker::WithholdsConnack() const {
  std::lock_guard lock(mutex_);
  return withholdConnack_;
}

// Returns a copy, so the caller can look through it while the broker's thread goes on recording.
ScriptedBroker::Record ScriptedBroker::Snapshot() const {
  std::lock_guard lock(mutex_);
  return record_;
}

bool ScriptedBroker::WaitFor(const std::function<bool(const Record&)>& done,
                             std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  // `done` is tested once before any waiting, so a condition that already holds returns at once.
  // It runs with `mutex_` held and must not call members that lock it, such as `Snapshot`.
  return changed_.wait_for(lock, limit, [&] { return done(record_); });
}

// Called after `mutex_` is released, so that woken waiters need not queue for it. No change is
// missed, because the record itself is altered under the lock.
void ScriptedBroker::Changed() {
  changed_.notify_all();
}

bool ScriptedBroker::Write(int client, const std::string& bytes) {
  // Held for the whole send, so packets from the test's thread and the broker's thread do not mix,
  // and `Run` cannot close the socket midway. `mutex_` is held only for the check, so a send that
  // blocks does not stop `Snapshot` or the setters.
  std::lock_guard lock(writeMutex_);
  {
    // The connection may have ended since `client` was read: its number may be reused.
    std::lock_guard state(mutex_);
    if (client_ != client) return false;
  }
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // May take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed connection into
    // an error return instead of a SIGPIPE that would end the test.
    const auto n = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

bool ScriptedBroker::SendPublish(const std::string& topic, const std::string& payload,
                                 const std::vector<std::uint32_t>& subscriptionIdentifiers,
                                 std::optional<std::string> contentType,
                                 std::optional<int> payloadFormat) {
  int client = -1;
  {
    std::lock_guard lock(mutex_);
    client = client_;
  }
  if (client < 0) return false;
  std::string properties;
  for (const auto id : subscriptionIdentifiers) {
    properties.push_back(11);
    PutVarInt(properties, id);
  }
  if (contentType) {
    properties.push_back(3);
    PutString(properties, *contentType);
  }
  if (payloadFormat) {
    properties.push_back(1);
    properties.push_back(static_cast<char>(*payloadFormat));
  }
  // Topic "a/b", payload "hi" and identifier 5 give 2 + 3 bytes of topic, a property length of 2,
  // the properties 11 and 5, and the payload: 10 bytes, or 12 with the header. Flags of 0 mean QoS
  // 0, so no packet identifier follows the topic.
  std::string body;
  PutString(body, topic);
  PutVarInt(body, static_cast<std::uint32_t>(properties.size()));
  body += properties;
  body += payload;
  return Write(client, Packet(0x30, body));
}

// Ignores what `SetConnack` and `SetMaximumPacketSize` chose; the packet is the same each time.
bool ScriptedBroker::SendConnack() {
  int client = -1;
  {
    std::lock_guard lock(mutex_);
    client = client_;
  }
  if (client < 0) return false;
  std::string ack(2, 0);  // no session, success
  PutVarInt(ack, 0);
  return Write(client, Packet(0x20, ack));
}

bool ScriptedBroker::SendDisconnect(int reasonCode, const std::string& reasonText) {
  int client = -1;
  {
    std::lock_guard lock(mutex_);
    client = client_;
  }
  if (client < 0) return false;
  std::string properties;
  if (!reasonText.empty()) {
    properties.push_back(31);
    PutString(properties, reasonText);
  }
  std::string body(1, static_cast<char>(reasonCode));
  PutVarInt(body, static_cast<std::uint32_t>(properties.size()));
  body += properties;
  const bool sent = Write(client, Packet(0xE0, body));
  std::lock_guard lock(writeMutex_);
  std::lock_guard state(mutex_);
  // Checked again because the lock was released after the write, and another client may be current
  // by now. Shutting down rather than closing wakes `Serve`, and `Run` then closes the socket and
  // counts it.
  if (client_ == client) ::shutdown(client, SHUT_RDWR);
  return sent;
}

void ScriptedBroker::StopReading() {
  std::lock_guard lock(mutex_);
  // `Serve` looks at this before each poll, so a poll that is already waiting still takes in one
  // more chunk.
  stopReading_ = true;
}

bool ScriptedBroker::DropConnection() {
  // Waits for a write in progress, so a packet being sent is not cut off by the shutdown.
  std::lock_guard lock(writeMutex_);
  std::lock_guard state(mutex_);
  if (client_ < 0) return false;
  ::shutdown(client_, SHUT_RDWR);
  return true;
}

void ScriptedBroker::Run() {
  for (;;) {
    pollfd waiting[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(waiting, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Looked at before the listener, so a waiting client cannot delay the destructor.
    if (waiting[1].revents != 0) return;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    {
      std::lock_guard lock(mutex_);
      client_ = client;
      // Reset together with the new `client_`, so a stop asked for on the last connection does not
      // carry over.
      stopReading_ = false;
      ++record_.connections;
    }
    Changed();
    // Runs on this same thread until the connection ends; other clients wait in the listen queue
    // meanwhile.
    Serve(client);
    {
      // Both locks are held while the number is cleared and the socket closed, so no sender can
      // use a number that the system may give to another descriptor.
      std::lock_guard writing(writeMutex_);
      std::lock_guard lock(mutex_);
      client_ = -1;
      ++record_.closed;
      ::close(client);
    }
    Changed();
  }
}

void ScriptedBroker::Serve(int client) {
  // Keeps what is left of a packet between reads, as TCP may split or join packets anywhere.
  std::string buffer;
  char chunk[4096];
  for (;;) {
    // Whole packets first.
    for (;;) {
      if (buffer.size() < 2) break;
      std::uint32_t length = 0;
      std::size_t at = 1;
      int shift = 0;
      bool complete = false;
      // Decodes the remaining length: 0xC1 0x02 gives 65 + (2 << 7) = 321 and leaves `at` at 3,
      // where the body begins. If the length is cut short, decoding starts over once more bytes
      // have come.
      while (at < buffer.size() && shift < 28) {
        const auto byte = static_cast<unsigned char>(buffer[at++]);
        length |= static_cast<std::uint32_t>(byte & 0x7f) << shift;
        shift += 7;
        if ((byte & 0x80) == 0) {
          complete = true;
          break;
        }
      }
      if (!complete || buffer.size() - at < length) break;
      const int first = static_cast<unsigned char>(buffer[0]);
      const std::string body = buffer.substr(at, length);
      buffer.erase(0, at + length);
      // A first byte of 0x32 is split into type 3 and flags 2.
      if (!Handle(client, first >> 4, first & 0x0f, body)) return;
    }
    bool reading = true;
    {
      std::lock_guard lock(mutex_);
      reading = !stopReading_;
    }
    // Not reading: only a hang-up (always reported) or the broker's end wakes it.
    pollfd waiting[2] = {{client, static_cast<short>(reading ? POLLIN : 0), 0},
                         {wake_[0], POLLIN, 0}};
    if (::poll(waiting, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (waiting[1].revents != 0) return;
    // With no events asked for, the client's entry can only have reported an error or a hang-up,
    // so the connection is over.
    if (!reading) return;
    const auto got = ::recv(client, chunk, sizeof chunk, 0);
    if (got <= 0) return;
    buffer.append(chunk, static_cast<std::size_t>(got));
  }
}

// False ends the connection.
bool ScriptedBroker::Handle(int client, int type, int flags, const std::string& body) {
  Reader reader(body);
  switch (type) {
    case 1: {  // CONNECT
      ConnectPacket connect;
      reader.String();  // "MQTT"
      connect.protocolVersion = reader.Byte();
      const int connectFlags = reader.Byte();
      connect.cleanStart = (connectFlags & 0x02) != 0;
      connect.keepAlive = reader.U16();
      Properties ignored;
      if (!ReadProperties(reader, ignored, &connect.propertiesLength)) return false;
      connect.clientId = reader.String();
      // The fields follow in a fixed order and are present only when their flag is set. Those of
      // the will are read just to reach the user name and password behind them.
      if ((connectFlags & 0x04) != 0) {  // will
        if (!ReadProperties(reader, ignored)) return false;
        reader.String();
        reader.String();
      }
      if ((connectFlags & 0x80) != 0) connect.userName = reader.String();
      if ((connectFlags & 0x40) != 0) connect.password = reader.String();
      if (!reader.Ok()) return false;
      int code = 0;
      std::string reason;
      std::uint32_t maximumPacketSize = 0;
      bool withhold = false;
      {
        // Recorded before the answer goes out, so a test that waits on the record may see the
        // packet before the client has its reply.
        std::lock_guard lock(mutex_);
        record_.connects.push_back(connect);
        code = connackCode_;
        reason = connackReason_;
        maximumPacketSize = maximumPacketSize_;
        withhold = withholdConnack_;
      }
      Changed();
      // Keeps the connection open without an answer, so that `SendConnack` can give it later.
      if (withhold) return true;
      std::string properties;
      if (!reason.empty()) {
        properties.push_back(31);
        PutString(properties, reason);
      }
      if (maximumPacketSize != 0) {
        properties.push_back(39);
        // Four bytes, highest first: 1000 becomes 0, 0, 3, 232.
        for (int shift = 24; shift >= 0; shift -= 8)
          properties.push_back(static_cast<char>((maximumPacketSize >> shift) & 0xff));
      }
      std::string ack(1, 0);
      ack.push_back(static_cast<char>(code));
      PutVarInt(ack, static_cast<std::uint32_t>(properties.size()));
      ack += properties;
      Write(client, Packet(0x20, ack));
      // A code of 127 keeps the connection and 128 ends it, after the CONNACK has been written.
      return code < 128;
    }
    case 3: {  // PUBLISH
      PublishPacket publish;
      publish.size = WholeSize(body);
      // Bits 1 and 2 of the flags: flags 2 give QoS 1, flags 4 give QoS 2. Only above 0 does a
      // packet identifier follow the topic.
      publish.qos = (flags >> 1) & 3;
      publish.topic = reader.String();
      if (publish.qos > 0) publish.packetId = reader.U16();
      Properties properties;
      if (!ReadProperties(reader, properties)) return false;
      publish.contentType = properties.contentType;
      publish.payloadFormat = properties.payloadFormat;
      publish.payload = reader.Rest();
      bool withhold = false;
      int code = 0;
      {
        std::lock_guard lock(mutex_);
        record_.publishes.push_back(publish);
        withhold = withholdPubAck_;
        code = pubAckCode_;
      }
      Changed();
      std::string ack;
      PutU16(ack, publish.packetId);
      // Success uses the short form, the identifier alone; another code is followed by an empty
      // property block. The chosen code also goes into the answer to QoS 2.
      if (code != 0) {
        ack.push_back(static_cast<char>(code));
        ack.push_back(0);
      }
      if (publish.qos == 1 && !withhold) Write(client, Packet(0x40, ack));
      if (publish.qos == 2) Write(client, Packet(0x50, ack));
      return true;
    }
    case 6: {  // PUBREL
      std::string ack;
      PutU16(ack, reader.U16());
      Write(client, Packet(0x70, ack));
      return true;
    }
    case 8: {  // SUBSCRIBE
      SubscribePacket subscribe;
      subscribe.size = WholeSize(body);
      subscribe.packetId = reader.U16();
      Properties properties;
      if (!ReadProperties(reader, properties)) return false;
      if (!properties.subscriptionIdentifiers.empty()) {
        // Only the first identifier is kept if the client sends several.
        subscribe.subscriptionIdentifier = properties.subscriptionIdentifiers.front();
      }
      while (reader.Ok() && reader.Left() > 0) {
        auto topic = reader.String();
        const int options = reader.Byte();
        subscribe.filters.emplace_back(std::move(topic), options);
      }
      int code = 0;
      {
        std::lock_guard lock(mutex_);
        record_.subscribes.push_back(subscribe);
        code = subAckCode_;
      }
      Changed();
      std::string ack;
      PutU16(ack, subscribe.packetId);
      ack.push_back(0);
      // One code for each filter, in the order they came. Without a chosen code, the QoS asked for
      // in the two low bits of the options is granted: options 5 give 1.
      for (const auto& [topic, options] : subscribe.filters)
        ack.push_back(static_cast<char>(code != 0 ? code : options & 3));
      Write(client, Packet(0x90, ack));
      return true;
    }
    case 10: {  // UNSUBSCRIBE
      UnsubscribePacket unsubscribe;
      unsubscribe.size = WholeSize(body);
      unsubscribe.packetId = reader.U16();
      Properties properties;
      if (!ReadProperties(reader, properties)) return false;
      while (reader.Ok() && reader.Left() > 0)
        unsubscribe.topics.push_back(reader.String());
      {
        std::lock_guard lock(mutex_);
        record_.unsubscribes.push_back(unsubscribe);
      }
      Changed();
      std::string ack;
      PutU16(ack, unsubscribe.packetId);
      ack.push_back(0);
      // One success code for each topic; `SetAckCodes` has no effect here.
      ack.append(unsubscribe.topics.size(), '\0');
      Write(client, Packet(0xB0, ack));
      return true;
    }
    case 12:  // PINGREQ
    {
      std::lock_guard lock(mutex_);
      ++record_.pings;
    }
      Changed();
      Write(client, Packet(0xD0, {}));
      return true;
    case 14:  // DISCONNECT
    {
      std::lock_guard lock(mutex_);
      ++record_.disconnects;
      // A reason code of 0 may be left out.
      record_.disconnectReasons.push_back(body.empty() ? 0 : static_cast<unsigned char>(body[0]));
    }
      Changed();
      return false;
    default:
      return true;  // PUBACK, PUBREC, PUBCOMP from the client
  }
}

}  // namespace qm::testing
