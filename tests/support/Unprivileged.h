#pragma once

#include <functional>

namespace tto::testing {

// Runs the check in a child process as an unprivileged user, so that a permission or
// read-only test can fail where the tests run as root (CI does): root may read and write
// every file, and would pass such a test whatever the program does. As root the child
// drops to nobody (uid and gid 65534, no supplementary groups), as setpriv would; as
// another user it keeps that user. The check uses GoogleTest assertions; answers whether
// the child passed them all (its failures are printed by the child).
//
// The child may read nothing of the checkout or the build: a clone lives as often as not
// in a folder others cannot enter (root's home, mode 0700, or one mktemp -d made). What it
// needs it writes into a scratch folder of its own, from bytes read before the call;
// tools/unprivileged-tests runs every such test with the checkout closed, to keep it so.
bool PassesAsUnprivilegedUser(const std::function<void()>& check);

}  // namespace tto::testing
