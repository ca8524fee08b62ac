#pragma once
// The scenario families of the runner. Each family lives in its own files
// (scenarios_<family>.cpp) and registers its switches with
// Tester::add_scenario in its add_*_scenarios(); add_all_scenarios() calls
// every family once, from Tester::init.
namespace ewt {

void add_all_scenarios();

}  // namespace ewt
