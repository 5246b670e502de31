// The shape of expression trees: precedence, associativity, where parsing stops, and the fields
// that a program cannot observe (a parenthesised name is the name node itself, a call without
// arguments has no argument array, a text constant keeps the tokenizer's own text).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "api/driver.h"
#include "base/state.h"
#include "base/trap.h"
#include "front/tokenizer.h"
#include "memory/arena.h"
#include "parse/expr_parser.h"
#include "parse/records.h"
#include "support.h"

namespace {

// True when text is the very pointer that some token of the current line carries.
bool is_token_text(const char* text) {
    for (int32_t i = 0; i < InterpState.token_count; i++) {
        if (InterpState.tokens[i].text == text)
            return true;
    }
    return false;
}

std::string constant_text(const Value& value) {
    switch (value.type) {
    case VAL_NUMBER: {
        char buffer[32];
        snprintf(buffer, sizeof buffer, "%g", value.number);
        return buffer;
    }
    case VAL_TEXT:
        return "\"" + std::string(value.text, value.length) +
               (is_token_text(value.text) ? "\"" : "\"(copy)");
    case VAL_BOOL:
        return value.number == 1.0 ? "true" : value.number == 0.0 ? "false" : "bool?";
    case VAL_NONE:
        return "none";
    default:
        return "?";
    }
}

std::string tree_text(const Node* node);

// " X Y ..." for an array of expressions.
std::string items_text(Node* const* items, int32_t count) {
    std::string text;
    for (int32_t i = 0; i < count; i++)
        text += " " + tree_text(items[i]);
    return text;
}

// Prefix form: constants and plain names as written, everything else "(kind children...)".
// A call whose argument array is missing prints "(call f)"; an empty but allocated one adds
// " []" so the two can be told apart. Fold points are left out: they change no shape (see
// FoldPoints).
std::string tree_text(const Node* node) {
    switch (node->kind) {
    case EX_FOLD:
        return tree_text(node->operand);
    case EX_CONST:
        return constant_text(node->constant);
    case EX_VARIABLE:
    case EX_NAME: {
        std::string path = node->path[0];
        for (int32_t i = 1; i < node->path_len; i++)
            path += std::string(".") + node->path[i];
        if (node->has_call == 0)
            return path;
        std::string empty_args = node->args != nullptr && node->arg_count == 0 ? " []" : "";
        return "(call " + path + empty_args + items_text(node->args, node->arg_count) + ")";
    }
    case EX_NEG:
        return "(neg " + tree_text(node->operand) + ")";
    case EX_NOT:
        return "(not " + tree_text(node->operand) + ")";
    case EX_AND:
        return "(and " + tree_text(node->left) + " " + tree_text(node->right) + ")";
    case EX_OR:
        return "(or " + tree_text(node->left) + " " + tree_text(node->right) + ")";
    case EX_LIST:
        return "[" + items_text(node->items, node->item_count) + " ]";
    case EX_INDEX:
        return "(index " + tree_text(node->left) + " " + tree_text(node->right) + ")";
    default:
        if (node->kind >= EX_ADD && node->kind <= EX_NE)
            return "(" + symbol_text(node->op) + " " + tree_text(node->left) + " " +
                   tree_text(node->right) + ")";
        return "?";
    }
}

// The token the parser stopped on, with its position: "end", a symbol or a name.
std::string stop_text() {
    const Token& token = InterpState.tokens[InterpState.token_pos];
    std::string where = std::to_string(InterpState.token_pos) + ":";
    switch (token.kind) {
    case TOK_END:
        return where + "end";
    case TOK_SYMBOL:
        return where + symbol_text(token.symbol);
    case TOK_NAME:
        return where + token.text;
    default:
        return where + "value";
    }
}

// Parses one line as an expression: "TREE | STOP", or "error: TEXT".
std::string parse_line(const char* line) {
    begin_run_state(nullptr, nullptr);
    std::string result;
    try {
        // Names are bound to the unit being parsed, as in a file named t.nuv.
        Unit* unit = arena_new<Unit>();
        unit->name = intern_name("t", 1);
        InterpState.parsing_unit = unit;
        tokenize_line(line);
        const Node* root = parse_expression();
        result = tree_text(root) + " | " + stop_text();
    } catch (const Unwind&) {
        result = std::string("error: ") + InterpState.error_text;
    }
    end_run_state();
    return result;
}

struct ShapeCase {
    const char* line;     // the expression's source
    const char* expected; // tree and stopping token
};

const ShapeCase shape_cases[] = {
    // Precedence and left associativity.
    {"1 + 2 * 3", "(+ 1 (* 2 3)) | 5:end"},
    {"10 - 4 - 3", "(- (- 10 4) 3) | 5:end"},
    {"2 * 3 % 4", "(% (* 2 3) 4) | 5:end"},
    {"a or b and c", "(or a (and b c)) | 5:end"},
    {"a and b or c", "(or (and a b) c) | 5:end"},
    {"not a == b", "(not (== a b)) | 4:end"},
    {"not a and b", "(and (not a) b) | 4:end"},
    {"not not a", "(not (not a)) | 3:end"},
    // A minus sign negates the whole subscripted primary.
    {"-x[0]", "(neg (index x 0)) | 5:end"},
    {"- -x", "(neg (neg x)) | 3:end"},
    {"-2 * 3", "(* (neg 2) 3) | 4:end"},
    {"2 * -3", "(* 2 (neg 3)) | 4:end"},
    // Parentheses make no node.
    {"(a)", "a | 3:end"},
    {"(1 + 2) * 3", "(* (+ 1 2) 3) | 7:end"},
    // Calls, paths, lists and subscript chains.
    {"f()", "(call f) | 3:end"},
    {"f (x)", "(call f x) | 4:end"},
    {"a.b.c(1, 2)", "(call a.b.c 1 2) | 10:end"},
    {"f(x)[0][1]", "(index (index (call f x) 0) 1) | 10:end"},
    {"[1, 2][0]", "(index [ 1 2 ] 0) | 8:end"},
    {"[]", "[ ] | 2:end"},
    {"\"ab\"[1]", "(index \"ab\" 1) | 4:end"},
    // Where parsing stops: one comparison only, no call after a constant or parentheses.
    {"a < b < c", "(< a b) | 3:<"},
    {"true.x", "true | 1:."},
    {"(f)(x)", "f | 3:("},
    {"x = 1", "x | 1:="},
    {"none", "none | 1:end"},
    {"false", "false | 1:end"},
};

TEST(ParseExpression, TreeShapes) {
    for (const ShapeCase& shape : shape_cases) {
        EXPECT_EQ(parse_line(shape.line), shape.expected) << "for: " << shape.line;
    }
}

// Checks the links at and under node (records.h, is_link): a link that is the left operand of
// another, past a fold point, has it as its parent, and no link stands more than FOLD_HEIGHT
// links above a fold point or a node that is no link. Returns the links that node stands above
// such a node, and counts the fold points in *folds.
int32_t check_links(const Node* node, int32_t* folds) {
    if (node->kind == EX_FOLD) {
        *folds += 1;
        EXPECT_TRUE(is_link(node->operand->kind));
        check_links(node->operand, folds);
        return 0;
    }
    if (node->kind == EX_NEG || node->kind == EX_NOT) {
        check_links(node->operand, folds);
    }
    for (int32_t i = 0; node->kind == EX_LIST && i < node->item_count; i++) {
        check_links(node->items[i], folds);
    }
    for (int32_t i = 0; node->kind == EX_NAME && i < node->arg_count; i++) {
        check_links(node->args[i], folds);
    }
    if (!is_link(node->kind)) {
        return 0;
    }
    const Node* left = node->left->kind == EX_FOLD ? node->left->operand : node->left;
    if (is_link(left->kind)) {
        EXPECT_EQ(left->parent, node);
    }
    int32_t height = 1 + std::max(check_links(node->left, folds), check_links(node->right, folds));
    EXPECT_LE(height, FOLD_HEIGHT);
    EXPECT_EQ(height, node->height);
    return height;
}

// text repeated count times.
std::string repeated(const std::string& text, int32_t count) {
    std::string all;
    for (int32_t i = 0; i < count; i++) {
        all += text;
    }
    return all;
}

struct FoldCase {
    std::string line;     // the expression's source
    std::string expected; // its tree, fold points left out
    int32_t folds;        // fold points expected
};

// Long chains down the left, right operands nested in parentheses, and both mixed, across the
// precedence levels: the same trees as ever, with fold points that keep each stretch of links
// that evaluation recurses through short.
TEST(ParseExpression, FoldPoints) {
    const FoldCase cases[] = {
        {"1" + repeated(" + 1", 15), "(+ " + repeated("(+ ", 14) + "1 1)" + repeated(" 1)", 14), 0},
        {"1" + repeated(" + 1", 16), repeated("(+ ", 16) + "1 1)" + repeated(" 1)", 15), 0},
        {"1" + repeated(" + 1", 17), repeated("(+ ", 17) + "1 1)" + repeated(" 1)", 16), 1},
        {"1" + repeated(" - 1", 1000), repeated("(- ", 1000) + "1 1)" + repeated(" 1)", 999), 62},
        {"x" + repeated("[0]", 40), repeated("(index ", 40) + "x 0)" + repeated(" 0)", 39), 2},
        {"a" + repeated(" and a", 40), repeated("(and ", 40) + "a a)" + repeated(" a)", 39), 2},
        {"a" + repeated(" or a", 40), repeated("(or ", 40) + "a a)" + repeated(" a)", 39), 2},
        {repeated("1 + (", 40) + "1" + repeated(")", 40),
         repeated("(+ 1 ", 40) + "1" + repeated(")", 40), 2},
        {repeated("(", 20) + "1" + repeated(" * 2)", 20),
         repeated("(* ", 20) + "1 2)" + repeated(" 2)", 19), 1},
        {"a" + repeated(" or b and c < d + e * f[g]", 30),
         repeated("(or ", 30) + "a (and b (< c (+ d (* e (index f g))))))" +
             repeated(" (and b (< c (+ d (* e (index f g))))))", 29),
         2},
        {"-(" + repeated("1 + ", 20) + "1) == [1 + 2" + repeated(" + 3", 20) + "]",
         "(== (neg " + repeated("(+ ", 20) + "1 1)" + repeated(" 1)", 19) + ") [ " +
             repeated("(+ ", 21) + "1 2)" + repeated(" 3)", 20) + " ])",
         2},
    };
    for (const FoldCase& fold : cases) {
        begin_run_state(nullptr, nullptr);
        try {
            InterpState.parsing_unit = arena_new<Unit>();
            InterpState.parsing_unit->name = intern_name("t", 1);
            tokenize_line(fold.line.c_str());
            const Node* root = parse_expression();
            EXPECT_EQ(tree_text(root), fold.expected) << "for: " << fold.line;
            int32_t folds = 0;
            check_links(root, &folds);
            EXPECT_EQ(folds, fold.folds) << "for: " << fold.line;
        } catch (const Unwind&) {
            ADD_FAILURE() << InterpState.error_text << " for: " << fold.line;
        }
        end_run_state();
    }
}

} // namespace
