// The hand-over of log lines to the logging thread: posting threads fill
// the records of a preallocated ring without a lock or an allocation (a line
// longer than a record's text keeps it in a block of its own), and one
// thread reads them in order and calls the sinks. Compiled with the logger,
// in the header-only form of logging_support.cpp.
#pragma once

#include <spdlog/logger.h>

#include <cstddef>
#include <memory>
#include <string>

// A logger whose lines reach its sinks on the logging thread, in the order
// they were handed over, with the time and thread of the call. While no
// logging thread runs, the caller writes them itself.
class handover_logger final : public spdlog::logger {
public:
    handover_logger(std::string name, spdlog::sink_ptr sink);
    // Waits until the lines handed over before it are written.
    ~handover_logger() override;

    // The sinks' part of a line or a flush, on the thread that writes.
    void write(const spdlog::details::log_msg &msg);
    void write_flush();

protected:
    void sink_it_(const spdlog::details::log_msg &msg) override;
    void flush_() override;
};

// Starts the logging thread with a ring of at least `records` records
// (a power of two); does nothing while one runs.
void log_handover_start(size_t records);

// Writes every line handed over, then ends the logging thread.
void log_handover_stop();
