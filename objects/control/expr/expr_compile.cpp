// Compiling expressions: the lexer, the bracket matcher and the parser that
// rewrites the infix tokens in prefix order. Every compilation keeps its
// own text position, so compilations on different threads do not meet.
#include "objects/control/expr/expr.h"

#include "zov/dispatch.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Numbers longer than this are refused rather than cut.
constexpr size_t kMaxNumberText = 1024;
// The token vector is enlarged by this many entries at a time.
constexpr size_t kTokenGrowth = 200;
// Parsing, and later evaluating, recurse once a level: deeper nesting is
// refused so that no thread runs out of stack.
constexpr int kMaxDepth = 256;

// A token while it is being compiled. Only t reaches the finished expression; the other fields
// serve the matcher, the parser and error messages.
struct ctoken {
    t_ex_ex t{};
    // An index into the token vector, filled in by match() when it turns an opener into ET_LP or
    // ET_LB.
    size_t match = 0; // the closer of a parenthesis or bracket
    std::string name; // a name's text
};

// The state of one compilation, local to ex_new_owner. It goes through three passes: lex fills
// tokens in written order, match pairs brackets and resolves names in place, and parse appends the
// prefix form to out.
struct compiler {
    t_expr *x;
    t_object *owner;
    // The whole text, kept for messages; pos is the part that moves.
    const char *text;
    const char *pos;
    std::vector<ctoken> tokens;
    std::vector<t_ex_ex> out;
    // Levels now open in match or parse. Every guard gives its level back, so parse starts again
    // from 0.
    int depth = 0;

    bool is_op(size_t i, t_atom_long code) const
    {
        return tokens[i].t.ex_type == ET_OP && tokens[i].t.ex_cont.v_int == code;
    }
};

// One level deeper while it lives; ok is false past the limit, with the
// error posted.
struct depth_guard {
    compiler *c;
    bool ok;
    // The level is counted even when it is refused, because the destructor takes it back in either
    // case.
    explicit depth_guard(compiler *k) : c(k), ok(++k->depth <= kMaxDepth)
    {
        // Posts at the first level past the limit. Callers return when ok is false, so a refused
        // expression gives this error once.
        if (!ok && c->depth == kMaxDepth + 1)
            object_error(c->x, "expr: syntax error %s", c->text);
    }
    ~depth_guard() { --c->depth; }
    // A copy would take the same level back twice.
    depth_guard(const depth_guard &) = delete;
    depth_guard &operator=(const depth_guard &) = delete;
};

bool name_start(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '#';
}

bool name_char(char c)
{
    return name_start(c) || (c >= '0' && c <= '9');
}

bool hex_digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

/* Lexing. */

// A number at c->pos; false with the error posted.
bool read_number(compiler *c, t_ex_ex *t)
{
    const char *start = c->pos;
    const char *p = start;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        t_atom_ulong v = 0;
        // Worked through for "0xff": 0 * 16 + 15 = 15, then 15 * 16 + 15 = 255. Setting bit 0x20
        // makes a capital letter small, so "F" counts as "f". The sum is unsigned, so too many
        // digits wrap round without undefined behaviour.
        for (p += 2; hex_digit(*p); ++p) {
            const char d = *p;
            v = v * 16 + static_cast<t_atom_ulong>(d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
        }
        if (*p == '.') {
            object_error(c->x, "expr: syntax error %s", start);
            return false;
        }
        t->ex_type = ET_INT;
        t->ex_cont.v_int = static_cast<t_atom_long>(v);
        c->pos = p;
        return true;
    }
    bool point = false;
    for (; (*p >= '0' && *p <= '9') || *p == '.'; ++p) {
        if (*p == '.') {
            if (point) {
                object_error(c->x, "expr: syntax error %s", start);
                return false;
            }
            point = true;
        }
    }
    // A number may not run straight into a letter from a to f, so "12ab" is refused, and so is
    // "1e5": exponents are not part of this syntax.
    if ((*p >= 'a' && *p <= 'f') || (*p >= 'A' && *p <= 'F') ||
        static_cast<size_t>(p - start) > kMaxNumberText) {
        object_error(c->x, "expr: syntax error %s", start);
        return false;
    }
    if (point) {
        t->ex_type = ET_FLT;
        // Converts a copy of just the characters scanned, so strtod cannot read on into the rest
        // of the expression. The point alone decides the type: "3" is an integer, "3." a float.
        t->ex_cont.v_flt = std::strtod(std::string(start, p).c_str(), nullptr);
    } else {
        t_atom_ulong v = 0;
        for (const char *q = start; q < p; ++q)
            v = v * 10 + static_cast<t_atom_ulong>(*q - '0');
        t->ex_type = ET_INT;
        t->ex_cont.v_int = static_cast<t_atom_long>(v);
    }
    c->pos = p;
    return true;
}

// "$" at c->pos: a slot token.
bool read_slot(compiler *c, t_ex_ex *t)
{
    const char *start = c->pos;
    t_atom_long kind;
    switch (start[1]) {
    case 'i':
    case 'I':
        kind = ET_II;
        break;
    case 'f':
    case 'F':
        kind = ET_FI;
        break;
    case 's':
    case 'S':
        kind = ET_SI;
        break;
    case '~':
        kind = ET_VI;
        break;
    default:
        object_error(c->x, "syntax error %s", start);
        return false;
    }
    c->pos = start + 2;
    // Stays 0 when no digits follow, so "$i" without a number falls to the range check below.
    t_atom_long n = 0;
    if ((*c->pos >= '0' && *c->pos <= '9') || *c->pos == '.') {
        t_ex_ex num{};
        if (!read_number(c, &num))
            return false;
        // read_number also accepts floats, so "$f1.5" has to be turned away here.
        if (num.ex_type != ET_INT) {
            object_error(c->x, "syntax error %s", start);
            return false;
        }
        n = num.ex_cont.v_int;
    }
    if (n < 1 || n > 9) {
        object_error(c->x, "inlet out of range: %s", start);
        return false;
    }
    // The first use of an inlet fixes its kind and later uses must agree: "$i1 + $f1" is refused.
    // A kind already present in exp_var counts in the same way.
    t_ex_ex &slot = c->x->exp_var[n - 1];
    if (slot.ex_type == 0) {
        slot.ex_type = kind;
    } else if (slot.ex_type != kind) {
        object_error(c->x, "inlets can only have one type: %s", start);
        return false;
    }
    t->ex_type = kind;
    // Stored from 0: "$i2" becomes index 1, the same index as in exp_var.
    t->ex_cont.v_int = n - 1;
    return true;
}

// Declared early because read_quoted reads the token inside the quotes with it.
bool read_token(compiler *c, ctoken *k);

// A double quote at c->pos: a symbol constant or a symbol from a slot.
bool read_quoted(compiler *c, ctoken *k)
{
    const char *start = c->pos;
    if (start[1] == '"' || start[1] == '\0') {
        object_error(c->x, "empty symbol: %s", start);
        return false;
    }
    c->pos = start + 1;
    // One token has to make up the whole symbol: "foo" in quotes becomes a symbol constant, and
    // "$s1" in quotes a symbol taken from slot 0 at run time.
    ctoken inner;
    if (!read_token(c, &inner))
        return false;
    if (inner.t.ex_type == ET_SI) {
        k->t.ex_type = ET_VSYM;
        k->t.ex_cont.v_int = inner.t.ex_cont.v_int;
    } else if (inner.t.ex_type == ET_STR) {
        k->t.ex_type = ET_SYM;
        k->t.ex_cont.v_sym = gensym(inner.name.c_str());
    } else {
        object_error(c->x, "bad symbol name: %s", start);
        return false;
    }
    // The closing quote must follow that token directly, so a quoted text of two words fails here.
    if (*c->pos != '"') {
        object_error(c->x, "missing '\"'");
        return false;
    }
    ++c->pos;
    return true;
}

void set_op(ctoken *k, t_atom_long code)
{
    k->t.ex_type = ET_OP;
    k->t.ex_cont.v_int = code;
}

// One token; false with the error posted.
bool read_token(compiler *c, ctoken *k)
{
    // Spaces and tabs are the only blanks skipped; a line break ends in the syntax error at the
    // bottom.
    while (*c->pos == ' ' || *c->pos == '\t')
        ++c->pos;
    const char *p = c->pos;
    const char ch = *p;
    // Looks one character ahead, but not past the terminator.
    const char next = ch ? p[1] : '\0';
    // Chooses between an operator of two characters and one of a single character, and moves pos
    // by the length taken: "<=" moves it by 2, "<" by 1.
    auto two = [&](char second, t_atom_long both, t_atom_long one) {
        const bool pair = next == second;
        set_op(k, pair ? both : one);
        c->pos = p + (pair ? 2 : 1);
        return true;
    };
    switch (ch) {
    case '\0':
        k->t.ex_type = ET_END;
        return true;
    case '!':
        return two('=', OP_NE, OP_LNOT);
    case '&':
        return two('&', OP_LAND, OP_BAND);
    case '|':
        return two('|', OP_LOR, OP_BOR);
    case '<':
        if (next == '<')
            return two('<', OP_SL, OP_LT);
        return two('=', OP_LE, OP_LT);
    case '>':
        if (next == '>')
            return two('>', OP_SR, OP_GT);
        return two('=', OP_GE, OP_GT);
    case '=':
        // There is no assignment, so a single "=" is an error.
        if (next != '=') {
            object_error(c->x, " =");
            return false;
        }
        return two('=', OP_EQ, OP_EQ);
    case ';':
        object_error(c->x, "expr: ';' not implemented\n");
        return false;
    case '"':
        return read_quoted(c, k);
    case '$':
        return read_slot(c, &k->t);
    default:
        break;
    }
    // A "-" is read as subtraction here; match() changes it to negation where it has no left
    // operand. Parentheses and brackets also start out as operators.
    static const struct {
        char c;
        t_atom_long code;
    } singles[] = {{'%', OP_MOD}, {'*', OP_MUL}, {'/', OP_DIV}, {'+', OP_ADD}, {'-', OP_SUB},
                   {',', OP_COMMA}, {'(', OP_LP}, {')', OP_RP}, {'[', OP_LB}, {']', OP_RB},
                   {'^', OP_XOR}, {'~', OP_NOT}};
    for (const auto &s : singles) {
        if (s.c == ch) {
            set_op(k, s.code);
            c->pos = p + 1;
            return true;
        }
    }
    if (ch == '.' || (ch >= '0' && ch <= '9'))
        return read_number(c, &k->t);
    if (!name_start(ch)) {
        object_error(c->x, "syntax error %s", p);
        return false;
    }
    const char *end = p + 1;
    while (name_char(*end))
        ++end;
    k->t.ex_type = ET_STR;
    k->name.assign(p, end);
    c->pos = end;
    return true;
}

bool lex(compiler *c)
{
    try {
        c->tokens.reserve(kTokenGrowth);
        for (;;) {
            if (c->tokens.size() == c->tokens.capacity())
                c->tokens.reserve(c->tokens.size() + kTokenGrowth);
            ctoken k;
            if (!read_token(c, &k))
                return false;
            // The end token is stored too. The later passes rely on it: looking at the token after
            // a name stays inside the vector.
            c->tokens.push_back(std::move(k));
            if (c->tokens.back().t.ex_type == ET_END)
                return true;
        }
    } catch (const std::bad_alloc &) {
        object_error(c->x, "out of memory");
        return false;
    }
}

/* Matching. */

const t_ex_func *find_function(compiler *c, const std::string &name)
{
    // Built-ins are searched first, so an owner cannot replace one by offering a function of the
    // same name.
    for (t_ex_func *f = g_ex_funcs; f->f_name; ++f) {
        if (name == f->f_name) {
            if (f->f_owner) // never set for built-ins: no write races between compilations
                f->f_owner = nullptr;
            return f;
        }
    }
    if (!c->owner)
        return nullptr;
    using find_fn = t_ex_func *(*)(t_object *, const char *);
    method m = zgetfn(c->owner, gensym("expr_find_func"));
    if (!m)
        return nullptr;
    t_ex_func *f = reinterpret_cast<find_fn>(m)(c->owner, name.c_str());
    // Marks the record as belonging to this owner, where a built-in has null.
    if (f)
        f->f_owner = c->owner;
    return f;
}

// Matches from i up to the closer code (0: the end token). The index of
// the closer, or 0 with the error posted.
size_t match(compiler *c, size_t i, t_atom_long closer)
{
    const depth_guard level(c);
    if (!level.ok)
        return 0;
    // Where this bracket level begins; a "-" at this place has nothing to its left.
    const size_t first = i;
    for (;; ++i) {
        ctoken &k = c->tokens[i];
        switch (k.t.ex_type) {
        case ET_END:
            if (closer) {
                object_error(c->x, "open %s not matched", closer == OP_RP ? "parenthesis" : "bracket");
                return 0;
            }
            // For an empty text this is index 0, the same value as a failure; ex_new_owner tells
            // the two apart.
            return i;
        case ET_STR: {
            const ctoken &after = c->tokens[i + 1];
            const bool call = after.t.ex_type == ET_OP && after.t.ex_cont.v_int == OP_LP;
            const bool table = after.t.ex_type == ET_OP && after.t.ex_cont.v_int == OP_LB;
            // A bare name has no meaning: it must be called with "(" or indexed with "[".
            if (!call && !table) {
                object_error(c->x, "bad string \"%s\"", k.name.c_str());
                return 0;
            }
            if (call) {
                const t_ex_func *f = find_function(c, k.name);
                if (!f) {
                    object_error(c->x, "function %s not found", k.name.c_str());
                    return 0;
                }
                // Only the name is rewritten. Its opening parenthesis is the next token and is
                // matched in the next round of the loop.
                k.t.ex_type = ET_FUNC;
                k.t.ex_cont.v_func = const_cast<t_ex_func *>(f);
            } else {
                k.t.ex_type = ET_TBL;
                k.t.ex_cont.v_sym = gensym(k.name.c_str());
            }
            break;
        }
        case ET_OP: {
            const t_atom_long code = k.t.ex_cont.v_int;
            if (code == OP_LP || code == OP_LB) {
                const t_atom_long want = code == OP_LP ? OP_RP : OP_RB;
                // The inner level returns the index of its closer, which is at least 1, so 0 can
                // stand for failure.
                const size_t end = match(c, i + 1, want);
                if (!end)
                    return 0;
                k.t.ex_type = code == OP_LP ? ET_LP : ET_LB;
                k.match = end;
                // Jumps to the closer, so the loop goes on after the whole group.
                i = end;
            } else if (code == OP_RP || code == OP_RB) {
                // A closer must be the one this level waits for. At the top level closer is 0, so
                // a stray ")" is refused as well.
                if (code != closer) {
                    object_error(c->x, "parenthesis or brackets not matched");
                    return 0;
                }
                return i;
            } else if (code == OP_SUB) {
                // Negation if nothing stands to the left or if an operator does: in "3--2" the
                // second "-" negates. Closers keep the type ET_OP, so they are excluded by code,
                // and "(3)-2" remains a subtraction.
                const ctoken *before = i > first ? &c->tokens[i - 1] : nullptr;
                const bool prefix = !before || (before->t.ex_type == ET_OP && before->t.ex_cont.v_int != OP_RP &&
                                                before->t.ex_cont.v_int != OP_RB);
                if (prefix)
                    k.t.ex_cont.v_int = OP_NEG;
            }
            break;
        }
        default:
            break;
        }
    }
}

/* Printing. */

const char *op_text(t_atom_long code)
{
    switch (code) {
    case OP_COMMA: return ",";
    case OP_LOR: return "||";
    case OP_LAND: return "&&";
    case OP_BOR: return "|";
    case OP_XOR: return "^";
    case OP_BAND: return "&";
    case OP_NE: return "!=";
    case OP_EQ: return "==";
    case OP_GE: return ">=";
    case OP_GT: return ">";
    case OP_LE: return "<=";
    case OP_LT: return "<";
    case OP_SR: return ">>";
    case OP_SL: return "<<";
    case OP_SUB: return "-";
    case OP_ADD: return "+";
    case OP_MOD: return "%";
    case OP_DIV: return "/";
    case OP_MUL: return "*";
    case OP_NEG: return "-";
    case OP_NOT: return "~";
    case OP_LNOT: return "!";
    case OP_RB: return "] ";
    case OP_LB: return "[";
    case OP_RP: return ") ";
    case OP_LP: return "(";
    // Null makes print_token report an unknown code.
    default: return nullptr;
    }
}

void print_token(const t_ex_ex &t, const char *name)
{
    switch (t.ex_type) {
    case ET_INT:
        post("%lld ", t.ex_cont.v_int);
        break;
    case ET_FLT:
        post("%f ", t.ex_cont.v_flt);
        break;
    case ET_OP:
        if (const char *s = op_text(t.ex_cont.v_int))
            post("%s", s);
        else
            error("ex_print: bad op 0x%llx", t.ex_cont.v_int);
        break;
    case ET_LP:
        post("(");
        break;
    case ET_LB:
        post("[");
        break;
    case ET_STR:
        post("%s ", name ? name : "");
        break;
    case ET_FUNC:
        post("%s ", t.ex_cont.v_func ? t.ex_cont.v_func->f_name : "");
        break;
    case ET_TBL:
        post("%s ", t.ex_cont.v_sym->s_name);
        post("\"%s\" ", t.ex_cont.v_sym->s_name);
        break;
    case ET_SYM:
        post("\"%s\" ", t.ex_cont.v_sym->s_name);
        break;
    case ET_VSYM:
        post("\"$s%lld\" ", t.ex_cont.v_int);
        break;
    case ET_II:
        post("$i%lld ", t.ex_cont.v_int);
        break;
    case ET_FI:
        post("$f%lld ", t.ex_cont.v_int);
        break;
    case ET_SI:
        post("$s%lld ", t.ex_cont.v_int);
        break;
    case ET_VI:
        post("$~%lld ", t.ex_cont.v_int);
        break;
    default:
        error("ex_print: bad type 0x%llx", t.ex_type);
    }
}

void print_from(const compiler *c, size_t i)
{
    for (; i < c->tokens.size() && c->tokens[i].t.ex_type != ET_END; ++i)
        print_token(c->tokens[i].t, c->tokens[i].name.c_str());
    post("%s", "");
}

/* Parsing. */

// A parse error with the tokens from `from` printed.
bool parse_fail(compiler *c, size_t from, const char *fmt, const char *arg = nullptr)
{
    object_error(c->x, fmt, arg);
    print_from(c, from);
    return false;
}

t_atom_long precedence(t_atom_long code)
{
    // The upper half of a code is its precedence, higher binding tighter: OP_MUL is 0xc0014 and
    // gives 12, OP_ADD is 0xb0011 and gives 11.
    return code >> 16;
}

bool is_unary(t_atom_long code)
{
    return code == OP_NEG || code == OP_NOT || code == OP_LNOT;
}

// Tokens [b, e) in prefix order onto c->out. argc counts top-level commas
// inside a function's argument list (null elsewhere).
bool parse(compiler *c, size_t b, size_t e, long *argc)
{
    // Splitting a chain of equal operators goes one level deeper per operator, so a long flat sum
    // uses up depth as nested parentheses do.
    const depth_guard level(c);
    if (!level.ok)
        return false;
    // An empty range fails without a message; this is how an empty text ends.
    if (b >= e)
        return false;
    // Counts operands and operators at this level. A group, a call or an indexed table counts as
    // one item, because the loop jumps to its closer.
    size_t items = 0;
    size_t lowest = 0;
    bool have_op = false;
    for (size_t i = b; i < e; ++i) {
        ctoken &k = c->tokens[i];
        ++items;
        switch (k.t.ex_type) {
        case ET_LP:
        case ET_LB:
            i = k.match;
            break;
        case ET_FUNC:
            i = c->tokens[i + 1].match;
            break;
        case ET_TBL:
        case ET_SI:
            if (i + 1 >= e || c->tokens[i + 1].t.ex_type != ET_LB)
                return parse_fail(c, i, "tables need left bracket");
            i = c->tokens[i + 1].match;
            break;
        case ET_SYM:
        case ET_VSYM:
            // argc is null outside an argument list, so a symbol constant can only be an argument
            // of a function.
            if (!argc)
                return parse_fail(c, i, "symbols allowed for functions only");
            break;
        case ET_OP: {
            const t_atom_long code = k.t.ex_cont.v_int;
            if (code == OP_COMMA && (!argc || i == b || i + 1 >= e))
                return parse_fail(c, b, "illegal comma");
            if (i + 1 >= e)
                return parse_fail(c, b, "missing operand");
            // "<=" takes the last of equal operators as the split, which groups from the left:
            // "8-3-2" splits at the second "-" and means (8-3)-2 = 3. With "<" it would mean
            // 8-(3-2) = 7.
            if (!have_op || precedence(code) <= precedence(c->tokens[lowest].t.ex_cont.v_int))
                lowest = i;
            have_op = true;
            break;
        }
        default:
            break;
        }
    }

    if (items == 1) {
        ctoken &k = c->tokens[b];
        switch (k.t.ex_type) {
        case ET_LP:
            if (k.match == b + 1)
                return parse_fail(c, b, "empty \"%s\"", "()");
            // Null instead of argc: commas inside a plain group do not separate arguments, so
            // "(1,2)" is refused even within a call.
            return parse(c, b + 1, k.match, nullptr);
        case ET_TBL:
        case ET_SI: {
            const ctoken &lb = c->tokens[b + 1];
            // The name is at b and its bracket at b + 1, so a closer at b + 2 means that nothing
            // stands between.
            if (lb.match == b + 2)
                return parse_fail(c, b, "empty \"%s\"", "[]");
            // Brackets are not written out; the index expression simply follows the table, so
            // "t[1+2]" becomes t + 1 2.
            c->out.push_back(k.t);
            return parse(c, b + 2, lb.match, nullptr);
        }
        case ET_LB:
            if (k.match == b + 1)
                return parse_fail(c, b, "empty \"%s\"", "[]");
            return parse(c, b + 1, k.match, nullptr);
        case ET_FUNC: {
            const t_ex_func *f = k.t.ex_cont.v_func;
            const ctoken &lp = c->tokens[b + 1];
            c->out.push_back(k.t);
            // A function without arguments is complete once its own token is written.
            if (f->f_argc <= 0 && lp.match == b + 2)
                return true;
            if (lp.match == b + 2)
                return parse_fail(c, b, "missing argument");
            long commas = 0;
            if (!parse(c, b + 2, lp.match, &commas))
                return false;
            // One more argument than commas: "f(1,2)" counts one comma and passes if f_argc is 2.
            if (commas + 1 != f->f_argc) {
                object_error(c->x, "function \"%s\" needs %lld arguments", f->f_name, f->f_argc);
                return false;
            }
            return true;
        }
        default:
            c->out.push_back(k.t);
            return true;
        }
    }
    if (!have_op)
        return parse_fail(c, b, "missing operation");
    const t_atom_long code = c->tokens[lowest].t.ex_cont.v_int;
    // Two items can only be a unary operator and its operand.
    if (items == 2) {
        if (lowest != b) {
            object_error(c->x, "ex_parse: unary operator should be first");
            return false;
        }
        if (!is_unary(code))
            return parse_fail(c, b, "not a unary operator");
        c->out.push_back(c->tokens[lowest].t);
        return parse(c, b + 1, e, nullptr);
    }
    // The split operator has nothing to its left, as in "+ 2 * 3".
    if (lowest == b)
        return parse_fail(c, b, "missing operand");
    // A comma is counted but not written, since the number of arguments is known from the
    // function. argc cannot be null here: the loop above refuses a comma without it.
    if (code == OP_COMMA)
        ++*argc;
    else
        c->out.push_back(c->tokens[lowest].t);
    // The operator is already out, then come the left and right sides: "1+2*3" becomes + 1 * 2 3.
    return parse(c, b, lowest, argc) && parse(c, lowest + 1, e, argc);
}

}

extern "C" {

int ex_new_owner(t_expr *x, t_object *owner, const char *text)
{
    if (!x)
        return 1;
    // The old tokens go before anything is compiled, so after a failure exp_stack is null and does
    // not hold the previous expression.
    if (x->exp_stack) {
        sysmem_freeptr(x->exp_stack);
        x->exp_stack = nullptr;
    }
    if (!text) {
        object_error(x, "getoken: expression string not set\n");
        return 1;
    }
    compiler c{x, owner, text, text, {}, {}};
    if (!lex(&c))
        return 1;
    const size_t end = match(&c, 0, 0);
    // An end token at index 0 is an empty text, not a failed match; it goes on to parse, which
    // refuses it silently.
    if (!end && c.tokens[0].t.ex_type != ET_END)
        return 1;
    try {
        // Enough for the whole result: parse writes a token at most once, and the end token below
        // takes the place of the one in tokens.
        c.out.reserve(c.tokens.size());
        if (!parse(&c, 0, end, nullptr))
            return 1;
    } catch (const std::bad_alloc &) {
        object_error(x, "out of memory");
        return 1;
    }
    t_ex_ex closing{};
    closing.ex_type = ET_END;
    c.out.push_back(closing);
    // The result moves to a sysmem block because x keeps it after this call and it is released
    // with sysmem_freeptr.
    auto *stack = static_cast<t_ex_ex *>(sysmem_newptr(static_cast<long>(c.out.size() * sizeof(t_ex_ex))));
    if (!stack) {
        object_error(x, "out of memory");
        return 1;
    }
    std::memcpy(stack, c.out.data(), c.out.size() * sizeof(t_ex_ex));
    // Set once the block is complete, so x does not point to a half-filled vector.
    x->exp_stack = stack;
    return 0;
}

void ex_print(const t_ex_ex *pos)
{
    // No names are passed, since match() has replaced every name token by a function or a table. A
    // null pos prints no tokens.
    for (; pos && pos->ex_type != ET_END; ++pos)
        print_token(*pos, nullptr);
    post("%s", "");
}

}
