/*
 * Keeps the Env in force as a single pointer that each ScopedEnv sets and restores, so nested
 * scopes must end in reverse order.
 */
#include "os/Env.h"

namespace tto::os {

namespace {

Env* current = nullptr;

}  // namespace

Env& Env::Current() {
  return current != nullptr ? *current : Default();
}

ScopedEnv::ScopedEnv(Env& env) : previous_(current) {
  current = &env;
}

ScopedEnv::~ScopedEnv() {
  current = previous_;
}

std::tm LocalNow() {
  return LocalTime(Env::Current().Now());
}

}  // namespace tto::os
