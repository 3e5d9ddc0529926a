// The bulk set's car routines: body forces and driving assists, the frame
// rotation from two directions, the grid car, the recorded cars' set-ups,
// the player car's rebuild, the arcade flow's contact pass, the tyre contact
// velocities, the manual gearbox, the crash table accessors, and the ground
// retries, ground face, wheel contact, posture, body wall check and wall
// geometry of the collision with the course, with the wall response's
// rebound and crush.
#pragma once

#include "translated/routines/car/car_contact.h"
#include "translated/routines/car/car_driving.h"
#include "translated/routines/car/car_forces.h"
#include "translated/routines/car/car_setups.h"
#include "translated/routines/car/car_wall_rebound.h"
#include "translated/routines/car/car_walls.h"
