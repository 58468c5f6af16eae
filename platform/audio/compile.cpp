// Compiling the chain: the live audio objects of every patcher that plays,
// the signal cords between them, one "dsp64" per object in topological
// order (ties in patcher order), and one buffer per signal outlet.
#include "platform/audio/compile.h"

#include "platform/audio/chainobject.h"

#include "core/object/messages/outlet.h"
#include "platform/audio/engine.h"
#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchline.h"
#include "zov/nametab.h"
#include "zov/outlet.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <algorithm>
#include <queue>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

// Turns registered audio objects and the signal cords between them into an audiochain.
// audiocompile_build collects patchers, makes a node per object, links the nodes by cord and gives
// each signal outlet a buffer. Objects on a cycle are silenced; the others wait in a queue until
// their sources are done, and call_dsp64 then prepares their inputs and lets them append routines.
// Nodes point at one another, so the node list must be complete before the first link is made.
struct source {
    struct node *from;
    long outlet; // the index among the source's signal outlets
};

struct node {
    t_object *object = nullptr;
    // Also the node's index in the nodes vector; the cycle flags are looked up by it.
    long order = 0;
    long signal_inlets = 0;
    long inlets = 0, outlets = 0;
    std::vector<long> signal_outlet;     // outlet k -> its signal index, or -1
    long signal_outlets = 0;
    std::vector<std::vector<source>> sources; // per signal inlet
    std::vector<short> inlet_cords, outlet_cords;
    // One entry per cord, so two cords to the same node appear twice and match the two counted in
    // its pending.
    std::vector<node *> next;
    long pending = 0; // sources not yet compiled (Kahn's count)
    std::vector<double *> outs;
};

struct patcher_walk {
    std::vector<t_object *> order;
    std::unordered_set<t_object *> seen;
};

void walk_patcher(patcher_walk &w, t_object *patcher)
{
    // A patcher already collected is neither listed nor entered again, which also ends the
    // recursion if one is reached twice.
    if (!patcher || !w.seen.insert(patcher).second)
        return;
    w.order.push_back(patcher);
    for (t_object *box = jpatcher_get_firstobject(patcher); box; box = jbox_get_nextobject(box)) {
        t_object *o = jbox_get_object(box);
        long index = 0;
        while (void *sub = o ? object_subpatcher(o, &index, nullptr) : nullptr)
            walk_patcher(w, static_cast<t_object *>(sub));
    }
}

bool isolated(t_object *patcher)
{
    t_object *top = jpatcher_get_toppatcher(patcher);
    // The attribute is read from the top patcher, so a subpatcher follows the setting of the
    // window it sits in.
    return object_attr_getlong(top ? top : patcher, gensym("isolateaudio")) != 0;
}

long collect_patcher(t_object *patcher, void *arg)
{
    auto *w = static_cast<patcher_walk *>(arg);
    // Isolation is tested before the insert: an isolated patcher must not be marked as seen here,
    // or walk_patcher would skip it when its top is given.
    if (!isolated(patcher) && w->seen.insert(patcher).second)
        w->order.push_back(patcher);
    return 0;
}

bool outlet_is_signal(t_object *x, long n)
{
    static t_symbol *const signal = gensym("signal");
    t_outlet *o = outlet_cast(outlet_nth(x, n));
    return o && o->o_type == signal;
}

node make_node(t_object *x, long order)
{
    node n;
    n.object = x;
    n.order = order;
    n.signal_inlets = audioengine_signal_inlets(x);
    // Keeps every signal inlet within the inlet range, even if the object reports fewer inlets
    // than it registered.
    n.inlets = std::max(inlet_count(x), n.signal_inlets);
    n.outlets = outlet_count(x);
    n.signal_outlet.assign(static_cast<size_t>(n.outlets), -1);
    // Signal outlets are numbered among themselves: outlets of type signal, other, signal give 0,
    // -1, 1 and a count of 2.
    for (long k = 0; k < n.outlets; ++k)
        if (outlet_is_signal(x, k))
            n.signal_outlet[static_cast<size_t>(k)] = n.signal_outlets++;
    n.sources.resize(static_cast<size_t>(n.signal_inlets));
    n.inlet_cords.assign(static_cast<size_t>(n.inlets), 0);
    n.outlet_cords.assign(static_cast<size_t>(n.outlets), 0);
    return n;
}

struct by_order {
    // Reversed on purpose: priority_queue puts its largest element on top, so this brings out the
    // lowest order first.
    bool operator()(const node *a, const node *b) const { return a->order > b->order; }
};

// The buffer an inlet reads: its one source, the sum of several in a
// buffer of its own, or zeros.
double *inlet_buffer(audiochain &chain, const std::vector<source> &sources, std::vector<audiochain_op> &before)
{
    // A single source is read in place, without a copy, so the inlet pointer is the source's own
    // outlet buffer.
    if (sources.size() == 1)
        return sources.front().from->outs[static_cast<size_t>(sources.front().outlet)];
    double *own = audiochain_buffer(chain);
    if (sources.empty()) {
        audiochain_op zero(audiochain_op::ZERO);
        zero.target = own;
        before.push_back(std::move(zero));
        return own;
    }
    audiochain_op sum(audiochain_op::SUM);
    sum.target = own;
    for (const source &s : sources)
        sum.sources.push_back(s.from->outs[static_cast<size_t>(s.outlet)]);
    before.push_back(std::move(sum));
    return own;
}

void call_dsp64(audiochain &chain, node &n, const audioengine_settings &settings)
{
    auto fn = fn_cast<t_dsp64method>(zgetfn(n.object, gensym("dsp64")));
    // Without a "dsp64" method nothing is appended, and the outlet buffers keep the zeros they
    // were made with.
    if (!fn)
        return;
    // Inlet counts come first, then outlet counts: with two inlets and one outlet, counts[2]
    // belongs to the outlet.
    std::vector<short> counts(n.inlet_cords);
    counts.insert(counts.end(), n.outlet_cords.begin(), n.outlet_cords.end());
    std::vector<audiochain_op> before;
    audiochain_node_io io;
    io.object = n.object;
    for (const std::vector<source> &s : n.sources)
        io.ins.push_back(inlet_buffer(chain, s, before));
    io.outs = n.outs;
    // The zeros and sums go in before the method is called, so they run ahead of the routines it
    // adds.
    for (audiochain_op &op : before)
        chain.ops.push_back(std::move(op));
    // Points at a local, so it must be cleared again before this function returns.
    chain.compiling = &io;
    fn(n.object, chain.chainobject, counts.data(), settings.sr, settings.vs, 0);
    chain.compiling = nullptr;
}

// Which nodes sit on a cycle (a strongly connected set of two or more, or a
// cord into itself): Tarjan's walk, without recursion so that a long chain
// cannot exhaust the stack.
std::vector<bool> on_cycles(std::vector<node> &nodes)
{
    const size_t n = nodes.size();
    // num is the visiting order, -1 while unvisited; low is the smallest number known to be
    // reachable within the unfinished component.
    std::vector<long> low(n, 0), num(n, -1);
    std::vector<bool> stacked(n, false), cyclic(n, false);
    std::vector<size_t> stack;
    long counter = 0;
    struct frame {
        size_t v;
        size_t edge;
    };
    for (size_t root = 0; root < n; ++root) {
        if (num[root] >= 0)
            continue;
        std::vector<frame> work{{root, 0}};
        num[root] = low[root] = counter++;
        stack.push_back(root);
        stacked[root] = true;
        while (!work.empty()) {
            frame &f = work.back();
            node &v = nodes[f.v];
            if (f.edge < v.next.size()) {
                const size_t w = static_cast<size_t>(v.next[f.edge++]->order);
                // A component of one node cannot show a cord into itself, so that case is marked
                // here.
                if (w == f.v)
                    cyclic[w] = true;
                if (num[w] < 0) {
                    num[w] = low[w] = counter++;
                    stack.push_back(w);
                    stacked[w] = true;
                    // This may reallocate work and leave f dangling, so the loop starts over
                    // without touching f again.
                    work.push_back({w, 0});
                } else if (stacked[w]) {
                    // Only nodes still on the stack count; one in a finished component cannot lead
                    // back here.
                    low[f.v] = std::min(low[f.v], num[w]);
                }
                continue;
            }
            const size_t done = f.v;
            work.pop_back();
            // Passes the result up to the caller's frame, as a return from recursion would.
            if (!work.empty())
                low[work.back().v] = std::min(low[work.back().v], low[done]);
            // Equal values mark the first visited node of a component. For A to B to A the numbers
            // are 0 and 1; B's low drops to 0, so B waits, and A then pops both as a set of two.
            if (low[done] != num[done])
                continue;
            std::vector<size_t> component;
            size_t w;
            do {
                w = stack.back();
                stack.pop_back();
                stacked[w] = false;
                component.push_back(w);
            } while (w != done);
            if (component.size() > 1)
                for (size_t c : component)
                    cyclic[c] = true;
        }
    }
    return cyclic;
}

} // namespace

std::unique_ptr<audiochain> audiocompile_build(t_object *chainobject, const std::vector<t_object *> &isolated_tops)
{
    const audioengine_settings &settings = audioengine_settings_get();
    auto chain = std::make_unique<audiochain>();
    // Must be set before any buffer is made, as audiochain_buffer sizes by it.
    chain->vs = settings.vs;
    chain->chainobject = chainobject;

    audiochainobject_set_compiling(chain.get());
    patcher_walk walk;
    patcher_eachdo(collect_patcher, &walk);
    for (t_object *top : isolated_tops)
        walk_patcher(walk, top);

    // Nodes in patcher order: each patcher's boxes front to back.
    std::vector<node> nodes;
    std::unordered_map<t_object *, size_t> index;
    for (t_object *p : walk.order)
        for (t_object *box = jpatcher_get_firstobject(p); box; box = jbox_get_nextobject(box)) {
            t_object *o = jbox_get_object(box);
            // An object is taken only the first time it is met, and null never enters the index,
            // so the lookups of cords without a box fail below.
            if (o && audioengine_is_registered(o) && !index.count(o)) {
                index.emplace(o, nodes.size());
                nodes.push_back(make_node(o, static_cast<long>(nodes.size())));
            }
        }

    // From here on nodes no longer grows, so the node pointers stored in sources and next stay
    // valid.
    for (t_object *p : walk.order)
        for (t_object *cord = jpatcher_get_firstline(p); cord; cord = jpatchline_get_nextline(cord)) {
            t_object *b1 = jpatchline_get_box1(cord), *b2 = jpatchline_get_box2(cord);
            auto f = index.find(b1 ? jbox_get_object(b1) : nullptr);
            auto t = index.find(b2 ? jbox_get_object(b2) : nullptr);
            if (f == index.end() || t == index.end())
                continue;
            node &from = nodes[f->second], &to = nodes[t->second];
            const long outlet = jpatchline_get_outletnum(cord), inlet = jpatchline_get_inletnum(cord);
            // Cords from outlets that carry no signal are left out of both the counts and the
            // order.
            if (outlet < 0 || outlet >= from.outlets || from.signal_outlet[static_cast<size_t>(outlet)] < 0)
                continue;
            if (inlet < 0 || inlet >= to.inlets)
                continue;
            ++from.outlet_cords[static_cast<size_t>(outlet)];
            ++to.inlet_cords[static_cast<size_t>(inlet)];
            // A signal cord into an inlet beyond the signal ones is counted as connected, but it
            // supplies no buffer and imposes no order.
            if (inlet >= to.signal_inlets)
                continue;
            to.sources[static_cast<size_t>(inlet)].push_back({&from, from.signal_outlet[static_cast<size_t>(outlet)]});
            from.next.push_back(&to);
            ++to.pending;
        }

    // All outlet buffers exist before any object compiles, so a reader can take the pointer of a
    // source that sits on a cycle.
    for (node &n : nodes)
        for (long k = 0; k < n.signal_outlets; ++k)
            n.outs.push_back(audiochain_buffer(*chain));

    // Objects on a cycle get no "dsp64": their outlets give zeros every
    // vector, and what they feed compiles as if they sent silence.
    std::vector<bool> cyclic = on_cycles(nodes);
    std::string loop;
    for (node &n : nodes) {
        if (!cyclic[static_cast<size_t>(n.order)])
            continue;
        // These operations come before every routine in the chain, so readers find silence from
        // the start of the vector.
        for (double *out : n.outs) {
            audiochain_op zero(audiochain_op::ZERO);
            zero.target = out;
            chain->ops.push_back(std::move(zero));
        }
        t_symbol *name = object_classname(n.object);
        // The space goes in front of each name because the message has none after its colon.
        loop += ' ';
        loop += name ? name->s_name : "?";
    }
    if (!loop.empty())
        error("signal loop:%s", loop.c_str());

    std::priority_queue<node *, std::vector<node *>, by_order> ready;
    auto finish = [&](node *n) {
        // Runs once per cord, matching how pending was counted. A node on a cycle is never made
        // ready, even when its count reaches zero.
        for (node *m : n->next)
            if (--m->pending == 0 && !cyclic[static_cast<size_t>(m->order)])
                ready.push(m);
    };
    for (node &n : nodes)
        if (cyclic[static_cast<size_t>(n.order)])
            finish(&n);
    for (node &n : nodes)
        if (n.pending == 0 && !cyclic[static_cast<size_t>(n.order)])
            ready.push(&n);
    while (!ready.empty()) {
        // Among ready nodes the earliest in patcher order goes first; finishing it may release
        // nodes with a lower order than those still waiting.
        node *n = ready.top();
        ready.pop();
        call_dsp64(*chain, *n, settings);
        finish(n);
    }
    // Later dsp_add64 calls must find no chain, since the caller now owns this one.
    audiochainobject_set_compiling(nullptr);
    return chain;
}
