#pragma once
// A disk that fills up, which even root cannot get past: the work runs in a
// child process whose files may grow to a limit only (RLIMIT_FSIZE, with
// SIGXFSZ ignored so that a write beyond it fails with EFBIG instead).
#include <cstddef>
#include <functional>

// Runs work in a child process under the limit; returns what work returned
// there, or -1 when the child did not end normally (or could not start).
int RunWithFileSizeLimit(size_t bytes, const std::function<int()>& work);
