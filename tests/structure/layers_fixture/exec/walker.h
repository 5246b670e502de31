// A module of a higher layer, included from below in this fixture.
#pragma once
