-- The module sits beside this script, wherever the script is run from.
package.path = (arg[0]:match("(.*/)") or "./") .. "?.lua;" .. package.path
local geometry = require("geometry")

local total = 0
for i = 1, 1500000 do
    local w = i % 13 + 1
    local h = i % 7 + 2
    total = total + geometry.area(w, h) - geometry.perimeter(w, h) + geometry.clamp(i % 100, 10, 90)
end
print("checksum " .. total)
