// The race flow's routines of the bulk set: the car slots and creation
// queues, the music gates, the recorded cars' ticks, the arcade flow's frame
// routine, the navigation HUD's routines, the miles counters and the finish
// and leave messages.
#pragma once

#include "translated/routines/race/arcade_flow.h"
#include "translated/routines/lan_race/finish_messages.h"
#include "translated/routines/lan_race/lan_group_records.h"
#include "translated/routines/race/miles_counters.h"
#include "translated/routines/race/navigation_hud.h"
#include "translated/routines/race/race_car_slots.h"
#include "translated/routines/car/recorded_cars.h"
