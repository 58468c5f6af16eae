// The scan of dova.modulate~'s signal routine over one vector, apart from
// the object so the bench runs the same code: each sample is limited to
// [-1, 1]; one that differs from the last value sent goes out once the
// hold of the last change has run out, and starts a new hold.
#pragma once

/// x limited to [-1, 1] in single precision; not a number gives -1.
inline float modulate_limited(double x) noexcept
{
    return x > -1 ? static_cast<float>(x < 1 ? x : 1.0) : -1.0f;
}

/// send(j, v) for each value written; last and countdown carry over. The
/// samples of a hold are not looked at; outside one, a sample equal to the
/// last one looked at is passed over without limiting it again.
template <class Send>
inline void modulate_scan(const double *in, long frames, float &last, long &countdown, long hold, Send &&send) noexcept
{
    float c = last;
    long left = countdown;
    double seen = __builtin_nan(""); // equal to no sample
    long j = 0;
    while (j < frames) {
        if (left > 0) {
            const long skip = left < frames - j ? left : frames - j;
            j += skip;
            left -= skip;
            continue;
        }
        for (; j < frames; ++j) {
            const double x = in[j];
            if (x == seen)
                continue;
            seen = x;
            const float v = modulate_limited(x);
            if (v == c)
                continue;
            send(j, v);
            c = v;
            left = hold > 0 ? hold - 1 : 0;
            ++j;
            break;
        }
    }
    last = c;
    countdown = left;
}
