#include "platform/FileSystemKind.h"

#include <cstdint>
#include <mutex>

#include <sys/vfs.h>

namespace brindle::platform {

namespace {

// statfs() f_type of the file systems whose files other machines may write
// meanwhile (the values of <linux/magic.h>, some of which it lacks on older
// systems).
constexpr uint32_t kSharedKinds[] = {
    0x6969,       // NFS
    0x517B,       // SMB (smbfs)
    0xFF534D42,   // CIFS
    0xFE534D42,   // SMB2/3 (cifs.ko)
    0x65735546,   // FUSE (sshfs, bindfs, gluster, cloud drives ...)
    0x73757245,   // Coda
    0x5346414F,   // AFS (kAFS)
    0x6B414653,   // AFS (OpenAFS)
    0x00C36400,   // Ceph
    0x01021997,   // 9P
    0x564C,       // NCP (NetWare)
    0x7461636F,   // OCFS2
    0x01161970,   // GFS2
    0x0BD00BD0,   // Lustre
    0x20030528,   // OrangeFS
};

std::mutex g_kindMutex;
std::function<FileSystemKind(int)> g_probe;

FileSystemKind kindOf(const struct statfs& fs)
{
    const auto kind = uint32_t(fs.f_type);
    for (uint32_t shared : kSharedKinds)
        if (kind == shared)
            return FileSystemKind::Shared;
    return FileSystemKind::Local;
}

std::function<FileSystemKind(int)> currentProbe()
{
    std::lock_guard lock(g_kindMutex);
    return g_probe;
}

} // namespace

FileSystemKind fileSystemKind(int fd)
{
    if (const auto p = currentProbe())
        return p(fd);
    struct statfs fs {};
    return ::fstatfs(fd, &fs) == 0 ? kindOf(fs) : FileSystemKind::Local;
}

FileSystemKind fileSystemKind(const char* path)
{
    if (const auto p = currentProbe())
        return p(-1);
    struct statfs fs {};
    return ::statfs(path, &fs) == 0 ? kindOf(fs) : FileSystemKind::Local;
}

void setFileSystemKindProbe(std::function<FileSystemKind(int fd)> probe)
{
    std::lock_guard lock(g_kindMutex);
    g_probe = std::move(probe);
}

} // namespace brindle::platform
