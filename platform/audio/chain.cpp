// Running a compiled chain: no allocation, no lock, no lookup per vector.
#include "platform/audio/chain.h"
#include "platform/audio/engine.h"

#include <algorithm>
#include <cstring>

// Supplies the chain's buffers, records the routines objects add while compiling, and replays the
// finished list of operations for one vector. Order in ops is the only schedule: audiochain_run
// does no dependency check, so whatever fills a buffer must be appended before what reads it.
double *audiochain_buffer(audiochain &chain)
{
    // Each buffer is its own allocation, so pointers handed out earlier stay valid when the vector
    // of buffers grows.
    chain.buffers.push_back(std::make_unique<double[]>(static_cast<size_t>(chain.vs)));
    return chain.buffers.back().get();
}

bool audiochain_has(const audiochain &chain, t_object *x)
{
    return std::find(chain.members.begin(), chain.members.end(), x) != chain.members.end();
}

void audiochain_add(audiochain *chain, t_object *x, t_perfroutine64 f, long flags, void *userparam)
{
    // Only the object whose "dsp64" is running may add, and only its own
    // routine: its channels are the ones compiled for it.
    if (!chain || !chain->compiling || !f || !x || x != chain->compiling->object)
        return;
    audiochain_op op(audiochain_op::PERFORM);
    op.object = x;
    op.routine = f;
    // The channel lists are copied, since the compiling record lives only as long as the "dsp64"
    // call.
    op.ins = chain->compiling->ins;
    op.outs = chain->compiling->outs;
    op.flags = flags;
    op.userparam = userparam;
    chain->ops.push_back(std::move(op));
    // An object may add several routines in one "dsp64"; it is still listed once.
    if (!audiochain_has(*chain, x))
        chain->members.push_back(x);
}

void audiochain_run(const audiochain &chain)
{
    const size_t bytes = static_cast<size_t>(chain.vs) * sizeof(double);
    for (const audiochain_op &op : chain.ops) {
        switch (op.kind) {
        case audiochain_op::ZERO:
            std::memset(op.target, 0, bytes);
            break;
        case audiochain_op::SUM: {
            double *t = op.target;
            // The first source overwrites last vector's sum, then the others are added, so target
            // needs no clearing. At least one source is required.
            std::memcpy(t, op.sources.front(), bytes);
            for (size_t s = 1; s < op.sources.size(); ++s) {
                const double *src = op.sources[s];
                for (long i = 0; i < chain.vs; ++i)
                    t[i] += src[i];
            }
            break;
        }
        case audiochain_op::PERFORM:
            op.routine(op.object, chain.chainobject, const_cast<double **>(op.ins.data()), static_cast<long>(op.ins.size()),
                       const_cast<double **>(op.outs.data()), static_cast<long>(op.outs.size()), chain.vs, op.flags,
                       op.userparam);
            break;
        }
    }
}
