// Modules and their phases: the load statement, a unit's phase with its state variable, and the
// final phase at the end of the run.
#pragma once

#include "parse/records.h"

// Interns "state", the name of every module's phase variable. Part of every run's start, after
// the keywords and the built-in names.
void intern_state_name();

// Carries out a load statement for unit: checks, finds or reads each named module, records it
// and starts new ones (start, then running) before the next name.
void exec_load(Unit* unit, Node* statement);

// Runs unit's whole body once with its state variable set to phase_text, or none when null.
void run_unit_phase(Unit* unit, const char* phase_text);

// Drops all triggers and runs every registered module not yet finished, in load order, with
// state none (modules first loaded meanwhile included).
void run_final_phase();
