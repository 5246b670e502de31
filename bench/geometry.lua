local geometry = {}

function geometry.area(w, h)
    return w * h
end

function geometry.perimeter(w, h)
    return 2 * (w + h)
end

function geometry.clamp(x, lo, hi)
    if x < lo then
        return lo
    end
    if x > hi then
        return hi
    end
    return x
end

return geometry
