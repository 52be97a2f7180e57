import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { EmployeeActivity } from '../../bridge/records';
import { NEUTRAL_APP_COLOUR, orderedBreakdown, percentAt, type Segment, timelineOf } from './activityLayout';
import { formatReportDuration } from './reportFormat';

const R = 57.5;
const CIRCUMFERENCE = 2 * Math.PI * R;
const ARC_GAP = 16;
const two = (n: number) => String(n).padStart(2, '0');

// The timeline of merged app blocks and the app breakdown of one period.
export function ActivityReport({ activity }: { activity: EmployeeActivity }) {
  const { t } = useTranslation('screens');
  const apps = useMemo(() => orderedBreakdown(activity), [activity]);
  const timeline = useMemo(() => timelineOf(activity.samples ?? []), [activity]);
  const [tip, setTip] = useState<{ text: string; at: number } | null>(null);
  if (apps.length === 0) return <p className="muted">{t('detail.activity.empty')}</p>;

  const colourOf = new Map(apps.map((a) => [a.app_name, a.colour]));
  const total = apps.reduce((s, a) => s + a.duration_s, 0);
  const longestApp = Math.max(...apps.map((a) => a.duration_s), 1);
  const longestBlock = Math.max(1, ...(timeline?.blocks.map((b) => b.duration) ?? []));

  const segmentStyle = (seg: Segment) => {
    const left = percentAt(seg.start, timeline!);
    const style: React.CSSProperties = { left: `${left}%`, width: `${percentAt(seg.end, timeline!) - left}%` };
    if (seg.kind !== 'app') return style;
    const colour = colourOf.get(seg.block.app) ?? NEUTRAL_APP_COLOUR;
    return {
      ...style,
      background: `linear-gradient(180deg, ${colour}, color-mix(in srgb, ${colour} 78%, black))`,
      opacity: 0.55 + 0.45 * (seg.block.duration / longestBlock),
    };
  };
  const hover = (seg: Segment) => {
    if (seg.kind !== 'app' && seg.kind !== 'idle') return undefined;
    const label = seg.kind === 'app' ? seg.block.app : t('detail.activity.idle');
    const centre = (percentAt(seg.start, timeline!) + percentAt(seg.end, timeline!)) / 2;
    return () =>
      setTip({ text: `${label} · ${formatReportDuration(seg.end - seg.start)}`, at: Math.min(96, Math.max(4, centre)) });
  };

  let offset = 0;
  return (
    <div className="vm-empact">
      <div className="card">
        <h3>{t('detail.activity.timeline')}</h3>
        {timeline ? (
          <div className="vm-empact-tlbox">
            <div className="vm-empact-timeline" onMouseLeave={() => setTip(null)}>
              {timeline.segments.map((seg) => (
                <div
                  key={`${seg.kind}-${seg.start}`}
                  className={`vm-empact-seg${seg.kind === 'idle' ? ' idle' : seg.kind === 'app' ? '' : ' end'}`}
                  data-kind={seg.kind}
                  style={segmentStyle(seg)}
                  onMouseEnter={hover(seg)}
                  onMouseLeave={() => setTip(null)}
                />
              ))}
            </div>
            {tip ? (
              <div className="vm-empact-tip" role="tooltip" style={{ left: `${tip.at}%`, top: 0 }}>
                {tip.text}
              </div>
            ) : null}
            <div className="vm-empact-axis">
              {timeline.ticks.map((tick) => (
                <span key={tick}>{two(new Date(tick * 1000).getHours())}:00</span>
              ))}
            </div>
          </div>
        ) : (
          <p className="muted">{t('detail.activity.empty')}</p>
        )}
      </div>
      <div className="card">
        <h3>{t('detail.activity.breakdown')}</h3>
        <div className="vm-empact-donutwrap">
          <div className="vm-empact-donut">
            <svg width="130" height="130" viewBox="0 0 130 130" style={{ position: 'absolute', inset: 0 }} aria-hidden="true">
              <g transform="rotate(-90 65 65)">
                {apps.map((app) => {
                  const share = total > 0 ? app.duration_s / total : 0;
                  const start = offset;
                  offset += share * CIRCUMFERENCE;
                  return (
                    <circle
                      key={app.app_name}
                      cx="65"
                      cy="65"
                      r={R}
                      fill="none"
                      stroke={app.colour}
                      strokeWidth="15"
                      strokeLinecap="round"
                      strokeDasharray={`${Math.max(0, share * CIRCUMFERENCE - ARC_GAP)} ${CIRCUMFERENCE}`}
                      strokeDashoffset={-start}
                    />
                  );
                })}
              </g>
            </svg>
            <span>{formatReportDuration(total)}</span>
          </div>
          <div className="vm-empact-appbars">
            {apps.map((app) => (
              <div key={app.app_name} className="vm-empact-appbar">
                <span className="vm-empact-appbar__name" title={app.app_name}>
                  <span className="vm-empact-appbar__dot" style={{ background: app.colour }} />
                  {app.app_name}
                </span>
                <span className="vm-empact-appbar__track">
                  <span
                    className="vm-empact-appbar__fill"
                    style={{
                      display: 'block',
                      width: `${(app.duration_s / longestApp) * 100}%`,
                      background: `linear-gradient(90deg, color-mix(in srgb, ${app.colour} 70%, white), ${app.colour})`,
                    }}
                  />
                </span>
                <span className="num">{formatReportDuration(app.duration_s)}</span>
              </div>
            ))}
          </div>
        </div>
      </div>
    </div>
  );
}
