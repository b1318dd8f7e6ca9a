#pragma once
// The writer reading a media set: one folder per disk, in the order the disks go in, each holding
// "MBoot.sys" and the data files its records name. Names are found as a FAT medium finds them,
// without regard to case.
//
// The writer carries out each disk's records in order -- texts from the string area, erases,
// programs from the named file's next unread bytes on that disk, progress -- goes on with the
// next disk at REC_NEXT_DISK and ends at REC_END; then it validates. It checks, as it goes:
// header "1000", disk numbers 1, 2, ... in order, a string-area offset inside the script, every
// record whole, sequence numbers going on from 0 across the disks, each text followed by two
// zero bytes, REC_NEXT_DISK last on every disk but the last, REC_FINISH just before REC_END,
// the pieces of a dictionary that spans disks continuing one another, every named file present
// with the bytes the records need and no bytes left over.
//
// Decisions: a broken sequence, an unreadable script or a missing disk stops the transfer (the
// writer cannot trust what follows); other problems are noted and the transfer goes on, a record
// that cannot be carried out being skipped. Validation runs in every case, on the memory as the
// transfer left it.

#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "writer/WriterEmulator.h"

namespace lexaport::writer {

struct MediaReport {
  bool completed = false;  // REC_END was reached
  ValidationReport validation;
};

// Carries out the set in the disk folders `disks` (disk 1 first). Problems go to the writer's
// problems, texts and progress to what it shows.
MediaReport RunMediaTransfer(WriterEmulator& writer, platform::IFileSystem& files, const std::vector<std::string>& disks);

}  // namespace lexaport::writer
