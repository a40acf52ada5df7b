#pragma once

#include <QtGlobal>
#include <chrono>

// Every bound on what a download holds of its body, in one place, and the sum
// that they make. The body's way from the socket to the disk is described in
// base/body_storage.h; each bound is named for what it limits there.
namespace MemoryBounds {

inline constexpr qsizetype kKiB = 1024;
inline constexpr qsizetype kMiB = 1024 * kKiB;

// The most that libcurl reads from the socket at once (its receive buffer,
// one per request, the same for any body). With 64 KiB the reads, and the
// hand-overs to the window thread that each one may wake, cost a fast
// download about a third more CPU and a third of its speed.
inline constexpr qsizetype kNetworkReadBytes = 512 * kKiB;

// One block of the body's storage: every byte of the body is copied once,
// into the tail of such a block, and stays there until it is on the disk.
inline constexpr qsizetype kStorageBlockBytes = 64 * kKiB;

// Blocks waiting between the transfer thread and the window thread, counted
// as blocks however few bytes each holds: with the block that GetChunk is
// handing out, 2 MiB. Blocks are made as they are needed, so a bigger buffer
// only made long downloads take more memory than short ones (4 MiB: 6 MiB
// more at 1 GiB than at 16 MiB), for little speed.
inline constexpr int kBufferedBlocks = int(2 * kMiB / kStorageBlockBytes) - 1;

// Blocks kept for reuse, at most. The pool grows only while all its blocks
// are in use, so it holds what is under way at most (see below); the cap is
// for a reader that holds blocks back.
inline constexpr qsizetype kPooledBytes = 16 * kMiB;

// The most bytes that the receive loop takes from the transfer component at
// once (GetChunk), between two turns of its yield and Progress updates.
inline constexpr int kChunkBytes = 1024;

// The output file collects chunks until their storage comes to this much,
// then hands them to its writer thread in one go.
inline constexpr qsizetype kFileBlockBytes = 512 * kKiB;
// Collected blocks that may wait for the writer thread; the receive loop
// waits for room before it writes more.
inline constexpr int kFileBlocksQueued = 2;
// What has been collected goes to the writer at least this often, also while
// the network stalls, so that the file on disk is never far behind the byte
// count that the row shows.
inline constexpr std::chrono::milliseconds kFileHandOverInterval{1000};

// A download continued asks for this much of what the file has again and
// compares it, held in memory for the request.
inline constexpr qsizetype kContinuationOverlapBytes = 64 * kKiB;

// Bodies of downloads that broke off, kept to be continued (see
// transfer/kept_bodies.h). Not memory: each holds its file without a name
// open (two descriptors) and its blocks on the disk; beyond this many the
// oldest goes.
inline constexpr int kKeptBodies = 16;

// The most body storage alive during a download, whatever its length and
// however the server cuts the body up:
//  - the buffer's blocks and the one GetChunk hands out: 2 MiB;
//  - the output file's collected block, the queued ones and the one being
//    written: (kFileBlocksQueued + 2) × 512 KiB = 2 MiB. A write comes only
//    after the receive loop has waited for room in the queue, and a block is
//    handed over once its storage reaches kFileBlockBytes, which whole
//    storage blocks reach exactly.
// Nothing else holds body storage, and the pool keeps no more than was in use
// at once. This is what the benchmark's memory target rests on: a download of
// 1 GiB peaks at most 4 MiB above one of 16 MiB (libcurl's receive buffer
// and the rest of a request are the same for both).
inline constexpr qsizetype kMostBodyStorage = (kBufferedBlocks + 1) * kStorageBlockBytes
    + (kFileBlocksQueued + 2) * kFileBlockBytes;

static_assert(kMostBodyStorage <= 4 * kMiB, "the benchmark's memory target");
static_assert(kFileBlockBytes % kStorageBlockBytes == 0, "output blocks end where a storage block ends");
static_assert(kPooledBytes >= kMostBodyStorage, "the pool can keep everything under way");
static_assert(kChunkBytes <= kStorageBlockBytes, "a chunk lies within one storage block");

}  // namespace MemoryBounds
