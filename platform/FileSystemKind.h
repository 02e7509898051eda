#pragma once
// Whether a file lives on a file system of this machine or on one that other
// machines may share (a network share, or a file system in user space, which
// can pass its files on from anywhere).
//
// What lanes on one machine share through the kernel -- a shared memory
// mapping of a file's page, kept coherent between every process that maps
// it -- is not kept coherent between machines: a page mapped on one machine
// does not see another machine's writes, and the other machine's writes of
// the same bytes overwrite it.  What such a share does keep is what lanes
// on several machines need anyway: byte-range locks, and data read after a
// lock is had shows what was written before the lock's holder let it go.
// So a table on a file system that is not local relies only on those
// (data/Table.h says how).
//
//   if (platform::fileSystemKind(fd) == platform::FileSystemKind::Shared) ...
//
// Tests replace the question (setFileSystemKindProbe) to run a table on a
// local folder as it runs on a share.
#include <functional>

namespace brindle::platform {

enum class FileSystemKind {
    Local,    // a disk, a memory file system, an overlay of them
    Shared,   // NFS, SMB/CIFS, FUSE, AFS, Ceph, 9P, cluster file systems ...
};

// The kind of file system the open file fd lives on, from statfs(); a file
// system this does not know is taken as local, as is one statfs() cannot
// tell.
FileSystemKind fileSystemKind(int fd);
// The same for the file at path (a probe set is asked with fd -1).
FileSystemKind fileSystemKind(const char* path);

// Replaces the question for every later call (tests); an empty function
// returns to statfs().
void setFileSystemKindProbe(std::function<FileSystemKind(int fd)> probe);

} // namespace brindle::platform
