// The capture half of dova.scope~: the audio thread appends every sample and
// its trigger value to two lock-free queues; the main thread empties them
// into a capturer that reduces them to one (maximum, minimum) pair per pixel
// column of the box, as a rolling history or as triggered one-shot captures.
#pragma once

#include <readerwriterqueue/readerwriterqueue.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

/// One pixel column: (maximum, minimum).
using scope_column = std::pair<double, double>;

class dova_scope_base;

/// A capture strategy; lives on the main thread only.
class ScopeCapturer {
public:
    virtual ~ScopeCapturer() = default;
    /// Sizes the capture for samples samples shown over width + 1 columns;
    /// throws what the containers throw when that cannot be allocated.
    virtual void resize(uint64_t samples, uint64_t width) = 0;
    virtual void push_samples(double value, double trigger_value) = 0;
    /// The columns, oldest first.
    virtual std::vector<scope_column> &calculate_and_get_samples_per_pixels() = 0;
};

/// The most recent samples as a ring of width + 1 columns.
class ScopeHistoryCapturer final : public ScopeCapturer {
public:
    explicit ScopeHistoryCapturer(dova_scope_base &scope) noexcept : scope_(scope) {}
    void resize(uint64_t samples, uint64_t width) override;
    void push_samples(double value, double trigger_value) override;
    std::vector<scope_column> &calculate_and_get_samples_per_pixels() override;

private:
    dova_scope_base &scope_;
    std::vector<scope_column> ring_;
    uint64_t write_position_ = 0;
    uint64_t samples_to_capture_ = 0;
    uint64_t ring_length_ = 0;
    uint64_t samples_per_column_ = 0;
    uint64_t merged_ = 0;
    std::vector<scope_column> output_;
};

/// One capture of samples samples from each trigger; the buffer being
/// written and the one shown swap when a capture completes.
class ScopeTriggerCapturer final : public ScopeCapturer {
public:
    explicit ScopeTriggerCapturer(dova_scope_base &scope) noexcept : scope_(scope) {}
    void resize(uint64_t samples, uint64_t width) override;
    void push_samples(double value, double trigger_value) override;
    std::vector<scope_column> &calculate_and_get_samples_per_pixels() override;

private:
    dova_scope_base &scope_;
    bool armed_ = true;
    std::vector<double> a_;
    std::vector<double> b_;
    bool writing_b_ = false;
    bool pending_ = false;
    int64_t write_index_ = 0;
    std::vector<scope_column> output_;
};

/// The scope object's capture state; the object supplies its settings.
class dova_scope_base {
public:
    dova_scope_base();
    virtual ~dova_scope_base();
    dova_scope_base(const dova_scope_base &) = delete;
    dova_scope_base &operator=(const dova_scope_base &) = delete;

    virtual void on_trigger() = 0;
    /// 0 up, 1 down.
    virtual int get_trigger_direction() = 0;
    virtual double get_trigger_threshold() = 0;
    /// Low and high.
    virtual std::vector<double> get_range() = 0;
    virtual double get_object_width() = 0;
    virtual uint64_t get_samples_to_capture() = 0;
    /// 0 history, 1 trigger.
    virtual int get_mode() = 0;
    virtual bool get_active() = 0;
    virtual void new_samples_data_available() = 0;

    /// Audio thread only: never allocates, drops what does not fit.
    void push_samples_from_audio_thread(double value, double trigger_value) noexcept
    {
        values_.try_enqueue(value);
        triggers_.try_enqueue(trigger_value);
    }
    /// Main thread only: follows the mode and size, then empties the queues.
    void process_tick();
    /// Main thread only.
    std::vector<scope_column> &calculate_and_get_samples_per_pixels();

private:
    // Ten seconds at 44.1 kHz; the queue rounds this up to 865 blocks of 512.
    using sample_queue = moodycamel::ReaderWriterQueue<double, 512>;
    sample_queue values_{441000};
    sample_queue triggers_{441000};
    std::unique_ptr<ScopeCapturer> capturer_;
    bool trigger_kind_ = false;
    double last_trigger_ = 0;
};

/// The attribute "samples" as a count: truncated, 0 for a negative or not a
/// number, and 2^64 - 1 at or above 2^64 (where the conversion has no value).
uint64_t scope_samples_count(double samples) noexcept;
