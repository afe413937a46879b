// The transport over loopback against plain sockets doing the same work in the same run.
//   NetManager/<batch>: small records from a host's manager to a client's manager, <batch>
//     records per frame (queued, written in one gathered send, cut and queued by the client).
//   PlainSendEach/<batch>: the same bytes with one send() per record and plain recv().
//   PlainSendBatch/<batch>: the same bytes with one send() per frame.
//   CutStream / CopyStream: cutting a stream of mixed records into records, per record,
//     against copying the same bytes.
//   QueueHeapRecords/<batch>: what the client's queue asks of every record at the least, with
//     no socket: a heap copy from the Kernel's allocator queued, taken and freed by its taker.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <thread>
#include <vector>

#include "Server/net/SmartNetManager.h"
#include "Server/net/packets/PacketStreamCutter.h"
#include "core/Hooks.h"
#include "core/Kernel.h"

namespace {

NetSettings Loopback() {
  NetSettings s;
  s.defaultPort = 0;
  return s;
}

// A troop's place: a small record that no throttle holds back.
CTroopPositionPacket Record(int32_t i) {
  CTroopPositionPacket p;
  p.hdr.ObjID = i % 2000;
  p.Pos[0] = static_cast<uint16_t>(i);
  return p;
}

// A host and a client manager joined by the handshake.
struct ManagerPair {
  SmartNetManager host{Loopback()};
  SmartNetManager client{Loopback()};
  bool ready = false;

  ManagerPair() {
    if (!host.Start(SmartNetManager::MODE_HOST) || !client.Start(SmartNetManager::MODE_CLIENT)) return;
    const uint16_t port = host.GetLocalPort();
    int32_t clientId = -1;
    std::thread joiner([&] { client.Connect("127.0.0.1", port, clientId); });
    int32_t id = -1;
    for (int i = 0; i < 20000 && id < 0; ++i) {
      int32_t out = -1;
      id = host.Connect(nullptr, 0, out);
      usleep(100);
    }
    joiner.join();
    ready = id == 1 && clientId == 1;
  }
};

void NetManager(benchmark::State& state) {
  const int batch = static_cast<int>(state.range(0));
  ManagerPair pair;
  if (!pair.ready) {
    state.SkipWithError("no connection");
    return;
  }
  int32_t sequence = 0;
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) {
      const CTroopPositionPacket p = Record(sequence++);
      pair.host.Send(1, &p.hdr, -1);
    }
    pair.host.FlushPeerQueues();
    int got = 0;
    while (got < batch) {
      pair.host.FlushPeerQueues();
      pair.client.ReceiveToQueue();
      while (SimpleNetPacket* p = pair.client.ServerToClient().Pop()) {
        ++got;
        VOK_FREE(p);
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * batch);
  state.SetBytesProcessed(state.iterations() * batch * static_cast<int64_t>(sizeof(CTroopPositionPacket)));
}

// A plain loopback TCP pair with the same socket options.
struct PlainPair {
  int sender = -1;
  int receiver = -1;
  PlainPair() {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    sender = socket(AF_INET, SOCK_STREAM, 0);
    connect(sender, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    receiver = accept(listener, nullptr, nullptr);
    close(listener);
    const int on = 1;
    setsockopt(sender, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  }
  ~PlainPair() {
    close(sender);
    close(receiver);
  }
  void Drain(std::size_t bytes) {
    static unsigned char buffer[100000];
    for (std::size_t got = 0; got < bytes;) {
      const ssize_t n = recv(receiver, buffer, std::min(sizeof(buffer), bytes - got), 0);
      if (n <= 0) return;
      got += static_cast<std::size_t>(n);
    }
  }
};

void PlainSendEach(benchmark::State& state) {
  const int batch = static_cast<int>(state.range(0));
  PlainPair pair;
  int32_t sequence = 0;
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) {
      const CTroopPositionPacket p = Record(sequence++);
      send(pair.sender, &p, sizeof(p), MSG_NOSIGNAL);
    }
    pair.Drain(static_cast<std::size_t>(batch) * sizeof(CTroopPositionPacket));
  }
  state.SetItemsProcessed(state.iterations() * batch);
}

void PlainSendBatch(benchmark::State& state) {
  const int batch = static_cast<int>(state.range(0));
  PlainPair pair;
  std::vector<CTroopPositionPacket> frame(static_cast<std::size_t>(batch));
  int32_t sequence = 0;
  for (auto _ : state) {
    for (CTroopPositionPacket& p : frame) p = Record(sequence++);
    send(pair.sender, frame.data(), frame.size() * sizeof(CTroopPositionPacket), MSG_NOSIGNAL);
    pair.Drain(frame.size() * sizeof(CTroopPositionPacket));
  }
  state.SetItemsProcessed(state.iterations() * batch);
}

void QueueHeapRecords(benchmark::State& state) {
  const int batch = static_cast<int>(state.range(0));
  PacketQueue queue;
  int32_t sequence = 0;
  for (auto _ : state) {
    for (int i = 0; i < batch; ++i) {
      const CTroopPositionPacket p = Record(sequence++);
      queue.PushCopy(&p.hdr);
    }
    while (SimpleNetPacket* p = queue.Pop()) VOK_FREE(p);
  }
  state.SetItemsProcessed(state.iterations() * batch);
}

// 10,000 records of mixed PackTypes back to back.
std::vector<unsigned char> MixedStream(int& records) {
  std::vector<unsigned char> stream;
  records = 0;
  for (int i = 0; i < 10000; ++i, ++records) {
    std::vector<unsigned char> bytes;
    if (i % 3 == 0) {
      CServerPacket p;
      p.hdr.Command = SRV_CMD_CREATEUNIT;
      bytes.assign(reinterpret_cast<unsigned char*>(&p), reinterpret_cast<unsigned char*>(&p) + sizeof(p));
    } else {
      CTroopPositionPacket p = Record(i);
      bytes.assign(reinterpret_cast<unsigned char*>(&p), reinterpret_cast<unsigned char*>(&p) + sizeof(p));
    }
    stream.insert(stream.end(), bytes.begin(), bytes.end());
  }
  return stream;
}

constexpr std::size_t kReadSize = 1460;

void CutStream(benchmark::State& state) {
  int records = 0;
  const std::vector<unsigned char> stream = MixedStream(records);
  for (auto _ : state) {
    PacketStreamCutter cutter;
    int cut = 0;
    for (std::size_t pos = 0; pos < stream.size(); pos += kReadSize) {
      cutter.Feed(stream.data() + pos, std::min(kReadSize, stream.size() - pos),
                  [&](const SimpleNetPacket* p, int n) {
                    cut += CheckPacket(p, static_cast<std::size_t>(n)) == nullptr;
                    return true;
                  });
    }
    benchmark::DoNotOptimize(cut);
  }
  state.SetItemsProcessed(state.iterations() * records);
}

void CopyStream(benchmark::State& state) {
  int records = 0;
  const std::vector<unsigned char> stream = MixedStream(records);
  std::vector<unsigned char> out(stream.size());
  for (auto _ : state) {
    for (std::size_t pos = 0; pos < stream.size(); pos += kReadSize) {
      std::memcpy(out.data() + pos, stream.data() + pos, std::min(kReadSize, stream.size() - pos));
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * records);
}

BENCHMARK(NetManager)->Arg(1)->Arg(64)->Arg(512)->Arg(4096)->UseRealTime();
BENCHMARK(PlainSendEach)->Arg(1)->Arg(64)->Arg(512)->Arg(4096)->UseRealTime();
BENCHMARK(PlainSendBatch)->Arg(1)->Arg(64)->Arg(512)->Arg(4096)->UseRealTime();
BENCHMARK(QueueHeapRecords)->Arg(4096);
BENCHMARK(CutStream);
BENCHMARK(CopyStream);

}  // namespace

int main(int argc, char** argv) {
  Kernel::Instance();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
