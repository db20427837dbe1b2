#pragma once

class GdiObject;

// The message font, as message boxes show text (the UI font of the user's language), with
// letters `height` pixels high (without the line's leading), of `weight`, smoothed, into `font`.
// False when none could be made.
bool MakeMessageFont(int height, int weight, GdiObject& font);
