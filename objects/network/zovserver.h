// The process's remote-object server: it listens on the local socket named
// after the process, queues each request read on a connection's thread and
// serves it on the main thread.
#pragma once

#include <atomic>

// Makes the server once per process and queues its listening.
void zovserver_init();
// Stops listening and forgets the server (the quit task calls it).
void zovserver_free();
bool zovserver_exists();
// Runs pending requests on the main thread; from a waiting read, requests
// with flag bit 0 are left pending.
void zovserver_serviceconnections(bool fromwait);
// A waiting main thread: sleeps on the server's condition while nothing is
// pending and the reader is not done.
void zovserver_wait_for_work(const std::atomic<bool> &done);
// The reading thread's end, under the server's lock.
void zovserver_reader_done(std::atomic<bool> &done);
// Requests read and not yet freed (their contexts wait for the main
// thread's low-priority queue).
long zovserver_livecontexts();
