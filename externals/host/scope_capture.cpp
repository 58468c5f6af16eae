/*
 * Turns queued signal values into columns for drawing, each holding the highest value first and
 * the lowest second. On each tick the scope picks a capturer by mode, fits it to the current size
 * and, while active, feeds it the waiting values. The history capturer merges values into a ring
 * of columns; the trigger capturer fills one of two sample buffers and shows the other. Both tell
 * the scope when there is something new to draw. The columns are returned by reference into the
 * capturer, so they do not outlast a change of mode.
 */
#include "externals/host/scope_capture.h"

#include "zov/post.h"

#include <cmath>
#include <exception>
#include <limits>

void ScopeHistoryCapturer::resize(uint64_t samples, uint64_t width)
{
    const uint64_t n = width + 1;
    if (n != ring_length_) {
        ring_.resize(n, scope_column{0, 0});
        output_.resize(n, scope_column{0, 0});
        // width is the last valid index of the new ring, so a position beyond a shrunken ring
        // moves there.
        if (write_position_ > width)
            write_position_ = width;
    }
    samples_to_capture_ = samples;
    ring_length_ = n;
    // 1000 samples at width 99 give 100 columns of 10. With fewer samples than columns this is 0,
    // and each value then opens a column of its own.
    samples_per_column_ = samples / n;
}

void ScopeHistoryCapturer::push_samples(double value, double)
{
    if (ring_length_ == 0)
        return; // never sized: the first resize failed
    ++merged_;
    // At 10 per column, one value opens a column, the next nine widen it, and the tenth after the
    // opening starts the next.
    if (merged_ < samples_per_column_) {
        scope_column &c = ring_[write_position_];
        if (value > c.first)
            c.first = value;
        if (value < c.second)
            c.second = value;
    } else {
        if (++write_position_ >= ring_length_)
            write_position_ = 0;
        ring_[write_position_] = scope_column{value, value};
        merged_ = 0;
    }
    scope_.new_samples_data_available();
}

std::vector<scope_column> &ScopeHistoryCapturer::calculate_and_get_samples_per_pixels()
{
    if (ring_length_ == 0)
        return output_;
    // Starts just past the write position, at the oldest column, and ends with the one still being
    // filled.
    for (uint64_t i = 0; i < ring_length_; ++i)
        output_[i] = ring_[(write_position_ + 1 + i) % ring_length_];
    return output_;
}

void ScopeTriggerCapturer::resize(uint64_t samples, uint64_t width)
{
    // Both compared: a failed resize may have left them apart.
    if (samples != a_.size() || samples != b_.size()) {
        a_.resize(samples, 0.0);
        b_.resize(samples, 0.0);
    }
    output_.resize(width + 1);
}

void ScopeTriggerCapturer::push_samples(double value, double trigger_value)
{
    const int d = scope_.get_trigger_direction();
    const double t = scope_.get_trigger_threshold();
    if (armed_) {
        // Direction 0 fires above the threshold and 1 below it; other directions never fire.
        if ((d == 0 && trigger_value > t) || (d == 1 && trigger_value < t)) {
            scope_.on_trigger();
            // The increment below turns this into 0, so the triggering value becomes the first
            // sample of the buffer.
            write_index_ = -1;
            armed_ = false;
            pending_ = true;
        }
    } else if ((d == 0 && trigger_value <= t) || (d == 1 && trigger_value >= t) || (d != 0 && d != 1)) {
        // Rearms only when the signal is back across the threshold and the buffer is full, so a
        // sweep is not cut short by a new trigger.
        armed_ = write_index_ >= static_cast<int64_t>(a_.size());
    }
    ++write_index_;
    std::vector<double> &written = writing_b_ ? b_ : a_;
    if (write_index_ < static_cast<int64_t>(a_.size())) {
        if (write_index_ < static_cast<int64_t>(written.size()))
            written[static_cast<size_t>(write_index_)] = value;
    } else if (pending_) {
        // Runs on the first value after the buffer has filled: the finished buffer becomes the
        // shown one, once per trigger.
        writing_b_ = !writing_b_;
        pending_ = false;
        scope_.new_samples_data_available();
    }
}

std::vector<scope_column> &ScopeTriggerCapturer::calculate_and_get_samples_per_pixels()
{
    const std::vector<double> &shown = writing_b_ ? a_ : b_;
    // Reversed extremes, so the first value to land in a column replaces both.
    for (scope_column &c : output_)
        c = scope_column{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max()};
    const uint64_t n = output_.size();
    const uint64_t s = shown.size();
    // Stepping over the larger count reaches each sample and each column. With 4 samples on 8
    // columns, step 5 puts sample 2 in column 5; with 8 samples on 4 columns, it puts sample 5 in
    // column 2.
    const uint64_t m = n > s ? n : s;
    if (m == 0)
        return output_;
    const double inv = 1.0 / static_cast<double>(m);
    for (uint64_t i = 0; i < m; ++i) {
        const auto from = static_cast<uint64_t>(static_cast<double>(i) * static_cast<double>(s) * inv);
        const auto to = static_cast<uint64_t>(static_cast<double>(i) * static_cast<double>(n) * inv);
        if (from >= s || to >= n)
            continue; // rounding at the far end of very long buffers
        const double v = shown[from];
        scope_column &c = output_[to];
        if (v > c.first)
            c.first = v;
        if (v < c.second)
            c.second = v;
    }
    return output_;
}

dova_scope_base::dova_scope_base() : capturer_(std::make_unique<ScopeHistoryCapturer>(*this)) {}

dova_scope_base::~dova_scope_base()
{
    capturer_.reset(); // before the queues
}

void dova_scope_base::process_tick()
{
    const bool want_trigger = get_mode() != 0;
    if (!capturer_ || want_trigger != trigger_kind_) {
        capturer_.reset();
        if (want_trigger)
            capturer_ = std::make_unique<ScopeTriggerCapturer>(*this);
        else
            capturer_ = std::make_unique<ScopeHistoryCapturer>(*this);
        trigger_kind_ = want_trigger;
    }
    try {
        const double width = get_object_width();
        // A width that is negative or not a number becomes 0, which still gives one column.
        capturer_->resize(get_samples_to_capture(), width > 0 ? static_cast<uint64_t>(width) : 0);
    } catch (const std::exception &) {
        error("dova.scope~: failed to resize");
    }
    if (!get_active())
        return;
    double value;
    while (values_.try_dequeue(value)) {
        triggers_.try_dequeue(last_trigger_);
        capturer_->push_samples(value, last_trigger_);
    }
}

std::vector<scope_column> &dova_scope_base::calculate_and_get_samples_per_pixels()
{
    return capturer_->calculate_and_get_samples_per_pixels();
}

uint64_t scope_samples_count(double samples) noexcept
{
    // Written as a negation so that not a number also gives 0.
    if (!(samples > 0))
        return 0;
    // The constant is 2 to the power 64, the first value that does not fit; converting it or
    // anything larger would be undefined.
    if (samples >= 18446744073709551616.0)
        return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(samples);
}
