// The race flow's routines of the bulk set: the car slots and creation
// queues, the music gates, the recorded cars' ticks, the arcade flow's frame
// routine, the navigation HUD's routines, the miles counters and the finish
// and leave messages.
#pragma once

#include "translated/routines/arcade_flow.h"
#include "translated/routines/finish_messages.h"
#include "translated/routines/lan_group_records.h"
#include "translated/routines/miles_counters.h"
#include "translated/routines/navigation_hud.h"
#include "translated/routines/race_car_slots.h"
#include "translated/routines/recorded_cars.h"
