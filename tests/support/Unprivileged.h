#pragma once

#include <functional>

namespace tto::testing {

// Runs the check in a child process as an unprivileged user, so that a permission or
// read-only test can fail where the tests run as root (CI does): root may read and write
// every file, and would pass such a test whatever the program does. As root the child
// drops to nobody (uid and gid 65534, no supplementary groups), as setpriv would; as
// another user it keeps that user. The check uses GoogleTest assertions; answers whether
// the child passed them all (its failures are printed by the child).
bool PassesAsUnprivilegedUser(const std::function<void()>& check);

}  // namespace tto::testing
