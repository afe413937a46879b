#pragma once
// The hex text of a packet queue inside a save game: upper-case digit pairs, the packets
// back to back in queue order, each with exactly its PackType's length.

#include <string>

#include "Server/net/PacketQueue.h"

// Appends the packets that the queue's save filter keeps.
void SavePacketQueue(const PacketQueue& queue, std::string& text);
// Refills the queue from the text. Characters other than '0'-'9' and 'A'-'F' are skipped.
// Records that the queue's save filter leaves out are dropped, with one log line. A record
// that is cut short, has a PackType without a length or does not fit the queue (or the limit)
// stops the reading with a log line; the records before it stay. False when the text was not
// read to its end.
bool LoadPacketQueue(PacketQueue& queue, const char* text, std::size_t limit = PacketQueue::UNBOUNDED);
