#pragma once
// SPDX-License-Identifier: Apache-2.0
// How a bus's three garage bars become its handling, so that a longer bar is measurably more of
// what it says. A bar is a percentage of a full bar (the garage's speed, power and charge
// capacity, with the points an upgrade adds). The mapping:
//
//   top speed     60 km/h + 1 km/h per speed point              speed 40  -> 100 km/h
//   engine force  mass x (power / 15) m/s^2                      power 45  -> 3.0 m/s^2 of push
//   brake force   mass x (3 + charge capacity / 25) m/s^2       charge 50 -> 5.0 m/s^2 at full pedal
//
// Power is a push per kilogram, so a heavy double-decker with the bar of a light minibus pulls
// away as briskly. Charge capacity is the charge of the air-brake reservoirs: the more the bus
// holds, the harder its brakes bite at full pedal (a half-pressed pedal brakes half as hard).
// The road and the game's drag add their own slowing on top (see the vehicle controller).
namespace bd::vehicle {

struct Bars {
  float speed = 40.0f;           // percent of a full bar
  float power = 45.0f;
  float chargeCapacity = 50.0f;
};

struct Handling {
  float maxSpeedKmh = 100.0f;
  float engineForce = 30000.0f;  // N at full gas
  float brakeForce = 50000.0f;   // N at full brake
};

Handling handlingFromBars(const Bars& bars, float massKg);

}  // namespace bd::vehicle
