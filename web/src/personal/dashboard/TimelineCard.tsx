import { memo } from 'react';
import { useTranslation } from 'react-i18next';
import { Card } from '../../components/Card';
import { clockTime, durationText } from '../../format/display';
import { LiveBadge } from '../common/LiveBadge';
import { useLanguage } from '../../i18n/useLanguage';
import { appColor, type Axis, type Run } from './derive';
import { UserText } from '../../components/UserText';
import { isolateText } from '../../format/isolate';

const SHADE = 'linear-gradient(180deg, rgba(255, 255, 255, 0.16), rgba(0, 0, 0, 0.16))';

type Props = { apps: string[]; empty: boolean; axis: Axis; runs: Run[] };

type BarProps = { left: string; width: string; title: string; color: string | undefined };

// Only the bars whose place, title or colour changed are drawn again.
const RunBar = memo(function RunBar({ left, width, title, color }: BarProps) {
  return (
    <div
      className={color === undefined ? 'vm-timeline__seg idle' : 'vm-timeline__seg'}
      title={title}
      style={{ left, width, ...(color !== undefined ? { backgroundColor: color, backgroundImage: SHADE } : {}) }}
    />
  );
});

// Rendered again only when the poll brought a new timeline, ranking of applications or hour.
export const TimelineCard = memo(function TimelineCard({ apps, empty, axis, runs }: Props) {
  const { t } = useTranslation('screens');
  const language = useLanguage();
  const pct = (x: number) => `${(x / axis.span) * 100}%`;
  const idle = t('dashboard.idle');
  return (
    <Card>
      <div className="vm-panel__head">
        <div>
          <h2 className="vm-panel__title">{t('dashboard.timelineTitle')}</h2>
          <p className="vm-panel__sub">{t('dashboard.timelineSub')}</p>
        </div>
        <LiveBadge text={t('dashboard.live')} />
      </div>
      {empty ? (
        <p className="muted" style={{ fontSize: 12 }}>
          {t('dashboard.timelineEmpty')}
        </p>
      ) : (
        <>
          <div className="vm-timeline">
            {runs.map((run) => (
              <RunBar
                key={run.start}
                left={pct(run.start - axis.start)}
                width={pct(run.length)}
                title={`${run.app !== undefined ? isolateText(run.app) : idle} · ${durationText(Math.round(run.length))}`}
                color={run.app !== undefined ? appColor(run.app, apps) : undefined}
              />
            ))}
          </div>
          <div className="vm-timeline__axis">
            {axis.ticks.map((tick) => (
              <span key={tick}>{clockTime(tick, language)}</span>
            ))}
          </div>
          <div className="vm-timeline__cap">
            <span className="vm-timeline__swatch" />
            {t('dashboard.timelineCaption')}
          </div>
          <div className="vm-legend">
            {apps.slice(0, 6).map((app) => (
              <span className="vm-legend__item" key={app}>
                <span className="vm-legend__dot" style={{ background: appColor(app, apps) }} />
                <UserText lines={1}>{app}</UserText>
              </span>
            ))}
          </div>
        </>
      )}
    </Card>
  );
});
