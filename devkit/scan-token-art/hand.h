#pragma once

class QPainter;
struct SceneLayout;

// The palm sits behind the phone; thumb and fingers wrap over its edges in front.
void drawPalm(QPainter &painter, const SceneLayout &layout);
void drawFingers(QPainter &painter, const SceneLayout &layout);
