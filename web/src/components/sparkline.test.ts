import { describe, expect, it } from 'vitest';
import { sparkGradientId, sparkLinePath, sparkPoints } from './sparkline';

describe('sparkline', () => {
  it('draws nothing for fewer than two values', () => {
    expect(sparkPoints([])).toEqual([]);
    expect(sparkPoints([5])).toEqual([]);
  });

  it('puts equal values on a flat line at y = 15', () => {
    expect(sparkPoints([0, 0, 0]).map((p) => p.y)).toEqual([15, 15, 15]);
  });

  it('spans x 3 to 35 with larger values higher', () => {
    const points = sparkPoints([0, 10, 5]);
    expect(points).toEqual([
      { x: 3, y: 15 },
      { x: 19, y: 3 },
      { x: 35, y: 9 },
    ]);
  });

  it('is a Catmull-Rom curve with clamped end points', () => {
    const path = sparkLinePath(sparkPoints([0, 10]));
    // two points: control points a third of the way along the segment
    expect(path).toBe('M3,15 C8.33,13 29.67,5 35,3');
  });

  it('names the gradient after the colour without its punctuation', () => {
    expect(sparkGradientId('#9d92f7')).toBe('sp-9d92f7');
    expect(sparkGradientId('var(--data-mint)')).toBe('sp-vardatamint');
  });
});
