import { memo } from 'react';
import { SPARK_HEIGHT, SPARK_WIDTH, sparkGradientId, sparkLinePath, sparkPoints } from './sparkline';

// Pure in its values and colour: a screen that keeps its series skips drawing it again.
export const Sparkline = memo(function Sparkline({ values, color }: { values: readonly number[]; color: string }) {
  const points = sparkPoints(values);
  if (points.length < 2) return null;
  const line = sparkLinePath(points);
  const first = points[0];
  const last = points[points.length - 1];
  const area = `${line} L${last.x},${SPARK_HEIGHT} L${first.x},${SPARK_HEIGHT} Z`;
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
      <circle cx={last.x} cy={last.y} r={2.6} fill={color} />
    </svg>
  );
});
