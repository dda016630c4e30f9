/*
 * Holds the demonstration order as JSON text compiled into the program, its steps naming the same
 * order throughout so that one step builds on the one before.
 */
#include "scenario/demo_scenario.h"

namespace pt::host {

// The extern declaration in the header gives this const external linkage; without that include it
// would be private to its source file. The talk asks for 200 seconds against an ordered 180, so it
// stops early when the module reports that limit. The summary can follow the free step because it
// reads the order's database row.
const std::string_view kDemoScenario = R"json({
  "name": "An incoming order from Moscow to Saint Petersburg",
  "steps": [
    {"do": "say", "text": "Operator 17 starts work at the workstation"},
    {"do": "session", "operator": 17},
    {"do": "say", "text": "An incoming order arrives: the workstation creates its blank"},
    {"do": "create", "order": "order"},
    {"do": "show", "order": "order"},
    {"do": "say", "text": "The operator fills the calling point by its code and the called party by surname"},
    {"do": "fill", "order": "order", "code": "495", "oper": "12", "norder": "345",
     "surname": "ИВАНОВ ИВАН", "zakdur": "180", "services": "УВЕД", "category": "0"},
    {"do": "say", "text": "The calling party's call from Moscow is attached as party A"},
    {"do": "call", "call": "A", "party": "A", "ani": "4957654321", "channel": 5, "state": 2,
     "category": 1, "info": "МОСКВА, ЗАКАЗ 345"},
    {"do": "attach", "order": "order", "call": "A"},
    {"do": "say", "text": "The called party is connected and dialled"},
    {"do": "connect", "order": "order", "channel": 7},
    {"do": "say", "text": "They talk; the workstation's timer ticks every second"},
    {"do": "talk", "order": "order", "seconds": 200, "continueEvery": 60},
    {"do": "end", "order": "order"},
    {"do": "say", "text": "The operator archives the order"},
    {"do": "archive", "order": "order"},
    {"do": "say", "text": "The workstation saves the order into its database and prints it"},
    {"do": "save", "order": "order"},
    {"do": "print", "order": "order"},
    {"do": "free", "order": "order"},
    {"do": "say", "text": "The order at the end"},
    {"do": "summary", "order": "order"}
  ]
})json";

}  // namespace pt::host
