#include "simulation/simulation_state.h"
