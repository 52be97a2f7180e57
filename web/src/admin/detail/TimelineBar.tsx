import { memo, type MouseEvent } from 'react';
import { percentAt, type Segment, type Timeline } from './activityLayout';
import { formatReportDuration } from '../../format/reportFormat';

export type SegmentTip = { text: string; at: number } | null;

type Props = {
  timeline: Timeline;
  slotOf: ReadonlyMap<string, number>;
  idleLabel: string;
  onTip: (tip: SegmentTip) => void;
};

// The bar of merged blocks. A week of minute samples makes over a thousand segments, so the bar
// is drawn only when its timeline changes (not when the tooltip moves), one pointer handler on the
// bar serves every segment, and an app's gradient comes from its palette class rather than from
// a style of each segment's own.
export const TimelineBar = memo(function TimelineBar({ timeline, slotOf, idleLabel, onTip }: Props) {
  const longestBlock = timeline.blocks.reduce((m, b) => Math.max(m, b.duration), 1);
  const over = (event: MouseEvent<HTMLDivElement>) => {
    const index = (event.target as Element).closest('[data-index]')?.getAttribute('data-index');
    const segment = index == null ? undefined : timeline.segments[Number(index)];
    onTip(segment ? tipOf(segment, timeline, idleLabel) : null);
  };
  return (
    <div className="vm-empact-timeline" onMouseOver={over} onMouseLeave={() => onTip(null)}>
      {timeline.segments.map((seg, index) => (
        <div
          key={`${seg.kind}-${seg.start}`}
          className={segmentClass(seg, slotOf)}
          data-kind={seg.kind}
          data-index={index}
          style={segmentStyle(seg, timeline, longestBlock)}
        />
      ))}
    </div>
  );
});

function segmentClass(seg: Segment, slotOf: ReadonlyMap<string, number>) {
  if (seg.kind === 'idle') return 'vm-empact-seg idle';
  if (seg.kind !== 'app') return 'vm-empact-seg end';
  const slot = slotOf.get(seg.block.app);
  return `vm-empact-seg vm-empact-seg--${slot === undefined ? 'other' : `c${slot}`}`;
}

function segmentStyle(seg: Segment, timeline: Timeline, longestBlock: number): React.CSSProperties {
  const left = percentAt(seg.start, timeline);
  const width = `${percentAt(seg.end, timeline) - left}%`;
  if (seg.kind !== 'app') return { left: `${left}%`, width };
  return { left: `${left}%`, width, opacity: 0.55 + 0.45 * (seg.block.duration / longestBlock) };
}

// App and idle segments have a tooltip with their duration, centred over the segment.
function tipOf(seg: Segment, timeline: Timeline, idleLabel: string): SegmentTip {
  if (seg.kind !== 'app' && seg.kind !== 'idle') return null;
  const label = seg.kind === 'app' ? seg.block.app : idleLabel;
  const centre = (percentAt(seg.start, timeline) + percentAt(seg.end, timeline)) / 2;
  return { text: `${label} · ${formatReportDuration(seg.end - seg.start)}`, at: Math.min(96, Math.max(4, centre)) };
}
