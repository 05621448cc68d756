#pragma once
// The bus loggings chosen for conversion with an MDF4 import. Nothing can be
// chosen in this edition, so the settings hold nothing yet.

struct BusLoggingSettings {};
