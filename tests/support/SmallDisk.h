#pragma once
// A small disk of the test's own: a tmpfs mounted on a scratch folder for the life of the object, so that a
// write meets a full disk for real (ENOSPC from the kernel). Mounting needs root, which the suite has in CI; a
// test skips with `reason` when the disk could not be made.
#include <QString>
#include <QTemporaryDir>

namespace testing_support {

class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    // Why there is no disk (not root, no tmpfs); empty when mounted.
    QString reason() const { return m_reason; }
    // The mount point, "/"-terminated.
    QString path() const { return m_path; }
    // Fills the disk with one file until the kernel refuses another byte; emptied again by empty().
    void fill();
    void empty();

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_reason;
    bool m_mounted = false;
};

} // namespace testing_support
