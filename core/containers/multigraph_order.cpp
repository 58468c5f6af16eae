// The dependency order of a graph's nodes.
//
// The order numbers nodes as it meets them walking upstream and, whenever a
// visited node finds a source numbered before it, moves that source and
// everything upstream of it behind it again ("shifting"). Followed literally,
// a shift moves a node once for about every path that reaches it, so that
// ladders cost 2^rungs moves. Within one shift, though, a node's source is
// moved again exactly when it has not been moved since that node was, so
// what a shift does upstream of a node depends on the node alone: its moves
// are worked out once per shift and reused wherever the node is met again,
// and where each moved node ends is read off those moves without repeating
// them. The result equals the literal one; only the cost differs.
#include "core/containers/multigraph.h"

#include "zov/linklist.h"
#include "zov/object.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {

class order_builder {
public:
    t_multinode *loop = nullptr;

    // Indexes every node upstream of the starts, so that a shift can keep
    // the nodes it moves as fixed-size sets.
    explicit order_builder(t_multinode *const *starts, size_t count)
    {
        std::vector<t_multinode *> todo(starts, starts + count);
        while (!todo.empty()) {
            t_multinode *x = todo.back();
            todo.pop_back();
            if (!x || !index_.try_emplace(x, static_cast<int>(nodes_.size())).second)
                continue;
            nodes_.push_back(x);
            multigraph_each_incoming(x, [&](t_multiedge *e) { todo.push_back(e->e_src); });
        }
        size_t n = nodes_.size();
        words_ = (n + 63) / 64;
        number_.assign(n, 0);
        expanded_.assign(n, 0);
        on_path_.assign(n, 0);
        seen_.assign(n, 0);
        children_.resize(n);
        moved_.assign(n * words_, 0);
    }

    bool visit_start(t_multinode *x) { return !x || visit(index_.at(x)); }

    t_linklist *result() const
    {
        std::vector<int> order;
        for (size_t i = 0; i < nodes_.size(); ++i)
            if (number_[i])
                order.push_back(static_cast<int>(i));
        // The later the number, the earlier the node comes in the result.
        std::sort(order.begin(), order.end(), [this](int a, int b) { return number_[a] > number_[b]; });
        t_linklist *list = linklist_new();
        if (!list)
            return nullptr;
        linklist_flags(list, CONTAINER_FLAG_REF);
        for (int i : order)
            linklist_append(list, nodes_[i]);
        return list;
    }

private:
    std::unordered_map<t_multinode *, int> index_;
    std::vector<t_multinode *> nodes_;
    std::vector<uint64_t> number_; // 0: not numbered yet
    uint64_t counter_ = 1;

    // State of the running shift.
    int start_ = -1;                    // the node whose visit started it
    uint32_t generation_ = 0;           // marks of older shifts are stale
    std::vector<uint32_t> expanded_;    // the node's moves are worked out
    std::vector<char> on_path_;
    std::vector<std::vector<int>> children_; // the sources a node's shift shifts, in order
    size_t words_ = 0;
    std::vector<uint64_t> moved_;       // per node: the set its shift moves
    std::vector<uint32_t> seen_;
    uint32_t seen_token_ = 0;
    std::vector<int> last_;

    uint64_t *moved_by(int x) { return moved_.data() + static_cast<size_t>(x) * words_; }

    bool fail(int at)
    {
        loop = nodes_[at];
        return false;
    }

    bool visit(int v)
    {
        if (!number_[v])
            number_[v] = counter_++;
        std::vector<int> remembered;
        bool ok = true;
        multigraph_each_incoming(nodes_[v], [&](t_multiedge *e) {
            if (!ok)
                return;
            int u = index_.at(e->e_src);
            if (u == v) {
                ok = fail(v); // an edge from a node to itself is a loop
            } else if (!number_[u]) {
                number_[u] = counter_++;
                remembered.push_back(u);
            } else if (number_[u] < number_[v]) {
                ok = shift(u, v);
            }
        });
        if (!ok)
            return false;
        for (int r : remembered)
            if (!visit(r))
                return false;
        return true;
    }

    bool shift(int u, int v)
    {
        start_ = v;
        ++generation_;
        if (!expand(u))
            return false;
        // Each moved node ends where its last move puts it: in the moves
        // read backwards, where it is met first.
        ++seen_token_;
        last_.clear();
        collect_last(u);
        for (auto n = last_.rbegin(); n != last_.rend(); ++n)
            number_[*n] = counter_++;
        return true;
    }

    // The moves of x's shift read backwards: its sources' moves from the
    // last source to the first, then x. A node met again brings nothing
    // new: everything its shift moves has been met with it.
    void collect_last(int x)
    {
        const std::vector<int> &children = children_[x];
        for (auto c = children.rbegin(); c != children.rend(); ++c)
            if (seen_[*c] != seen_token_)
                collect_last(*c);
        seen_[x] = seen_token_;
        last_.push_back(x);
    }

    // Works out which sources the shift of x shifts. A source is shifted
    // again unless the shifts of x's earlier sources moved it; a source
    // whose moves are known already is not walked again. A source on the
    // shift's own path would be shifted forever: that is a loop as well.
    bool expand(int x)
    {
        on_path_[x] = 1;
        uint64_t *moved = moved_by(x);
        std::fill(moved, moved + words_, 0);
        moved[x / 64] |= uint64_t{1} << (x % 64);
        std::vector<int> &children = children_[x];
        children.clear();
        bool ok = true;
        multigraph_each_incoming(nodes_[x], [&](t_multiedge *e) {
            if (!ok)
                return;
            int s = index_.at(e->e_src);
            if (s == start_ || on_path_[s]) {
                ok = fail(s);
                return;
            }
            if (!number_[s] || (moved[s / 64] >> (s % 64) & 1))
                return;
            if (expanded_[s] != generation_ && !expand(s)) {
                ok = false;
                return;
            }
            children_[x].push_back(s);
            const uint64_t *more = moved_by(s);
            for (size_t w = 0; w < words_; ++w)
                moved[w] |= more[w];
        });
        if (!ok)
            return false;
        on_path_[x] = 0;
        expanded_[x] = generation_;
        return true;
    }
};

} // namespace

t_linklist *multigraph_order(t_multinode *const *starts, size_t count, t_multinode **loop)
{
    order_builder builder(starts, count);
    bool ok = true;
    for (size_t i = 0; ok && i < count; ++i)
        ok = builder.visit_start(starts[i]);
    if (loop)
        *loop = ok ? nullptr : builder.loop;
    return ok ? builder.result() : nullptr;
}
