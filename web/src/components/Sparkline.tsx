import { memo } from 'react';
import { SPARK_HEIGHT, SPARK_WIDTH, sparkGradientId, sparkLinePath, sparkPoints } from './sparkline';

type Shape = { line: string; area: string; x: number; y: number };

// Several charts may draw one series: its shape is worked out once per series.
const shapes = new WeakMap<readonly number[], Shape | null>();

function shapeOf(values: readonly number[]): Shape | null {
  let shape = shapes.get(values);
  if (shape === undefined) {
    const points = sparkPoints(values);
    const line = sparkLinePath(points);
    const first = points[0];
    const last = points[points.length - 1];
    shape =
      points.length < 2
        ? null
        : { line, area: `${line} L${last.x},${SPARK_HEIGHT} L${first.x},${SPARK_HEIGHT} Z`, x: last.x, y: last.y };
    shapes.set(values, shape);
  }
  return shape;
}

// Pure in its values and colour: a screen that keeps its series skips drawing it again, and a new
// series that draws the same shape leaves the drawing as it is.
export const Sparkline = memo(function Sparkline({ values, color }: { values: readonly number[]; color: string }) {
  const shape = shapeOf(values);
  return shape && <SparkDrawing {...shape} color={color} />;
});

const SparkDrawing = memo(function SparkDrawing({ line, area, x, y, color }: Shape & { color: string }) {
  const id = sparkGradientId(color);
  return (
    <svg
      width={SPARK_WIDTH}
      height={SPARK_HEIGHT}
      viewBox={`0 0 ${SPARK_WIDTH} ${SPARK_HEIGHT}`}
      style={{ display: 'block', overflow: 'visible' }}
      aria-hidden="true"
    >
      <defs>
        <linearGradient id={id} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor={color} stopOpacity={0.25} />
          <stop offset="1" stopColor={color} stopOpacity={0} />
        </linearGradient>
      </defs>
      <path d={area} fill={`url(#${id})`} stroke="none" />
      <path d={line} fill="none" stroke={color} strokeWidth={2} strokeLinecap="round" strokeLinejoin="round" />
      <circle cx={x} cy={y} r={2.6} fill={color} />
    </svg>
  );
});
