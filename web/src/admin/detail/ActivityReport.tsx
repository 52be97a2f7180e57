import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { EmployeeActivity } from '../../bridge/records';
import { orderedBreakdown, timelineOf } from './activityLayout';
import { formatReportDuration } from '../../format/reportFormat';
import { type SegmentTip, TimelineBar } from './TimelineBar';
import { UserText } from '../../components/UserText';

const R = 57.5;
const CIRCUMFERENCE = 2 * Math.PI * R;
const ARC_GAP = 16;
const two = (n: number) => String(n).padStart(2, '0');

// The timeline of merged app blocks and the app breakdown of one period.
export function ActivityReport({ activity }: { activity: EmployeeActivity }) {
  const { t } = useTranslation('screens');
  const apps = useMemo(() => orderedBreakdown(activity), [activity]);
  const timeline = useMemo(() => timelineOf(activity.samples ?? []), [activity]);
  const slotOf = useMemo(() => new Map(apps.map((a) => [a.app_name, a.slot])), [apps]);
  const [tip, setTip] = useState<SegmentTip>(null);
  if (apps.length === 0) return <p className="muted">{t('detail.activity.empty')}</p>;

  const total = apps.reduce((s, a) => s + a.duration_s, 0);
  const longestApp = Math.max(...apps.map((a) => a.duration_s), 1);

  let offset = 0;
  return (
    <div className="vm-empact">
      <div className="card">
        <h2>{t('detail.activity.timeline')}</h2>
        {timeline ? (
          <div className="vm-empact-tlbox">
            <TimelineBar
              timeline={timeline}
              slotOf={slotOf}
              idleLabel={t('detail.activity.idle')}
              onTip={setTip}
            />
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
        <h2>{t('detail.activity.breakdown')}</h2>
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
                  <UserText lines={1}>{app.app_name}</UserText>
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

