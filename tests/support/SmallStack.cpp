/*
 * Starts a pthread with a stack of the requested size and runs the work on it through RunJob. It
 * then joins the thread and raises again, on the caller's thread, any exception the work threw.
 */
#include "support/SmallStack.h"

#include <pthread.h>

#include <exception>
#include <stdexcept>

namespace {

struct TJob {
  const std::function<void()>* Work;
  std::exception_ptr Error;
};

void* RunJob(void* arg) {
  auto* job = static_cast<TJob*>(arg);
  try {
    (*job->Work)();
  } catch (...) {
    job->Error = std::current_exception();
  }
  return nullptr;
}

}  // namespace

void RunOnStackOf(size_t bytes, const std::function<void()>& work) {
  TJob job{&work, nullptr};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  const int sized = pthread_attr_setstacksize(&attr, bytes);
  pthread_t thread;
  // A size that pthread_attr_setstacksize refuses, such as one below the platform minimum, is
  // reported like a failed start.
  const int started = sized == 0 ? pthread_create(&thread, &attr, RunJob, &job) : sized;
  pthread_attr_destroy(&attr);
  if (started != 0) throw std::runtime_error("cannot start a thread with a stack of the size asked for");
  pthread_join(thread, nullptr);
  if (job.Error) std::rethrow_exception(job.Error);
}
