// Native test builds: no Windows to describe.
#include "support/machine_facts.h"

MachineFacts read_machine_facts(const std::wstring&) { return MachineFacts(); }
