/*
 * Declares the backdrop painter and the rounded outline that it fills.
 */
#pragma once

#include <QPainterPath>

class QPainter;
struct SceneLayout;

QPainterPath groundShape(const SceneLayout &layout);
void drawBackground(QPainter &painter, const SceneLayout &layout);
