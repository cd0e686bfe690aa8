#pragma once
// Runs a scope as the unprivileged user nobody when the tests run as root (root may write anywhere, so a
// file's modes alone show nothing to it). Both the effective group and user change; the real ids stay, so the
// scope's end can switch back.
#include <gtest/gtest.h>
#include <unistd.h>

namespace testing_support {

class AsOtherUser {
public:
    static constexpr uid_t kNobody = 65534;
    AsOtherUser()
    {
        if (::geteuid() != 0) return;
        EXPECT_EQ(::setegid(kNobody), 0);
        EXPECT_EQ(::seteuid(kNobody), 0);
        switched = true;
    }
    ~AsOtherUser()
    {
        if (!switched) return;
        EXPECT_EQ(::seteuid(0), 0);
        EXPECT_EQ(::setegid(0), 0);
    }
    AsOtherUser(const AsOtherUser&) = delete;
    AsOtherUser& operator=(const AsOtherUser&) = delete;
    bool switched = false;
};

} // namespace testing_support
