// Variables and scopes: unit variables in the arena, the locals of init calls in heap frames, the
// assignment rule and the look-up order of a bare name.
#include "eval/scope.h"

#include "eval/evaluator.h"
#include "exec/modules.h"
#include "memory/arena.h"
#include "memory/heap.h"
#include "run/interp.h"

// The local of frame named name, or null; searched from the first.
static LocalVar* find_local(Frame* frame, Name name) {
    for (int32_t i = 0; i < frame->count; ++i) {
        if (frame->locals[i].name == name) {
            return &frame->locals[i];
        }
    }
    return nullptr;
}

GlobalVar* find_global(Unit* unit, Name name) {
    for (GlobalVar* global = unit->globals; global != nullptr; global = global->next) {
        if (global->name == name) {
            return global;
        }
    }
    return nullptr;
}

void set_global(Unit* unit, Name name, Value value) {
    GlobalVar* global = find_global(unit, name);
    if (global == nullptr) {
        global = arena_new<GlobalVar>();
        global->name = name;
        global->next = unit->globals;
        unit->globals = global;
    }
    global->value = value;
}

void frame_add_local(Frame* frame, Name name, Value value) {
    if (frame->count == frame->capacity) {
        int32_t capacity = frame->capacity == 0 ? 8 : frame->capacity * 2;
        uint64_t size = static_cast<uint64_t>(capacity) * sizeof(LocalVar);
        // On failure the old array stays in the frame, where the run driver releases it.
        frame->locals = static_cast<LocalVar*>(heap_resize_or_raise(frame->locals, size));
        frame->capacity = capacity;
    }
    frame->locals[frame->count] = LocalVar{name, value};
    frame->count += 1;
}

void assign_variable(Unit* unit, Frame* frame, Name name, Value value) {
    if (name == unit->name || find_loaded_module(unit, name) != nullptr) {
        raise_error(MSG_MODULE_NAME_AS_VARIABLE, name);
    }
    if (find_any_init(unit, name) != nullptr) {
        raise_error(MSG_INIT_NAME_AS_VARIABLE, name);
    }
    if (frame == nullptr) {
        set_global(unit, name, value);
        return;
    }
    // An init writes to an existing unit variable and cannot hide it with a local.
    if (LocalVar* local = find_local(frame, name)) {
        local->value = value;
    } else if (GlobalVar* global = find_global(unit, name)) {
        global->value = value;
    } else {
        frame_add_local(frame, name, value);
    }
}

Value read_variable(Unit* current, Frame* frame, Unit* target, Name name) {
    if (frame != nullptr && target == current) {
        if (LocalVar* local = find_local(frame, name)) {
            return local->value;
        }
    }
    if (InitDef* init = find_top_level_init(target, name)) {
        return invoke_init(current, frame, nullptr, init, target);
    }
    if (GlobalVar* global = find_global(target, name)) {
        return global->value;
    }
    return make_none();
}

void release_all_frames() {
    Frame* frame = InterpState.frames;
    while (frame != nullptr) {
        Frame* outer = frame->outer;
        heap_free(frame->locals);
        heap_free(frame);
        frame = outer;
    }
    InterpState.frames = nullptr;
    InterpState.call_depth = 0;
}
