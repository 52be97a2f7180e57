import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { invokeCommand } from '../../bridge/invoke';
import type { DashboardData } from '../../bridge/records';
import { Card } from '../../components/Card';
import { CameraIcon, ClockIcon, KeyboardIcon } from '../../components/icons';
import { Sparkline } from '../../components/Sparkline';
import { StatTile } from '../../components/StatTile';
import { recordAnswer } from '../common/answers';
import { durationText, formatCount } from '../common/format';
import { nowSecond, startOfToday } from '../common/localDay';
import { useLatestPoll } from '../common/useLatestPoll';
import { useLanguage } from '../common/useLanguage';
import { BreakdownCard } from './BreakdownCard';
import {
  DAY_S,
  type Delta,
  hourlySeries,
  percentChange,
  screenshotDifference,
  timelineAxis,
  timelineRuns,
  topAppShare,
} from './derive';
import { AppWindowIcon } from './icons';
import { TimelineCard } from './TimelineCard';

const POLL_MS = 3000;

export type Days = { today: DashboardData; previous: DashboardData };

const readDay = async (fromTs: number, toTs: number) =>
  recordAnswer<DashboardData>(await invokeCommand('dashboard_data', { fromTs, toTs }), 'dashboard_data', [
    'by_app',
    'timeline',
  ]);

async function readDays(): Promise<Days> {
  const fromTs = startOfToday();
  const toTs = nowSecond();
  const today = await readDay(fromTs, toTs);
  const previous = await readDay(fromTs - DAY_S, toTs - DAY_S);
  return { today, previous };
}

function TopAppTime({ seconds }: { seconds: number }) {
  const h = Math.floor(seconds / 3600);
  const m = Math.floor((seconds % 3600) / 60);
  return (
    <span className="vemto-stat__delta-stack">
      {h > 0 ? (
        <>
          {`${h}h`}
          <br />
        </>
      ) : null}
      {`${m}m`}
    </span>
  );
}

// Today's record of the current capture against the same span of the previous day.
export default function DashboardScreen() {
  const { t } = useTranslation('screens');
  const [days, setDays] = useState<Days>();
  const [error, setError] = useState<string>();
  useLatestPoll({
    read: readDays,
    onAnswer: (answer) => {
      setDays(answer);
      setError(undefined);
    },
    onError: (err) => setError(String(err)),
    intervalMs: POLL_MS,
  });

  if (error !== undefined) return <Card>{t('dashboard.loadFailed', { error })}</Card>;
  if (!days) return <Card>{t('dashboard.loading')}</Card>;

  return <DashboardView {...days} />;
}

// The ready screen for today's answer against the previous day's.
export function DashboardView({ today, previous }: Days) {
  const { t } = useTranslation('screens');
  const language = useLanguage();
  const dayStart = startOfToday();
  const now = nowSecond();
  const axis = timelineAxis(today.timeline, dayStart, now);
  const series = hourlySeries(today.timeline, dayStart, now);
  const sub = (delta: Delta | undefined) => (delta ? t('dashboard.vsYesterday') : t('dashboard.today'));
  const activeDelta = percentChange(today.total_active_s, previous.total_active_s);
  const keysDelta = percentChange(today.keypresses, previous.keypresses);
  const shotsDelta = screenshotDifference(today.screenshots, previous.screenshots);
  const topSeconds = today.by_app[0]?.total_s ?? 0;
  const share = topAppShare(today);
  const date = new Intl.DateTimeFormat(language, { weekday: 'long', month: 'short', day: 'numeric' }).format(
    new Date(),
  );

  return (
    <>
      <p className="dash-intro">
        {t('dashboard.greeting')} · <b>{date}</b>
      </p>
      <div className="grid vm-statgrid">
        <StatTile
          focal
          icon={<ClockIcon />}
          label={t('dashboard.activeTimeToday')}
          value={durationText(today.total_active_s)}
          delta={activeDelta?.text}
          deltaDir={activeDelta?.dir}
          sub={sub(activeDelta)}
          chart={<Sparkline values={series} color="#9d92f7" />}
        />
        <StatTile
          icon={<AppWindowIcon />}
          label={t('dashboard.topApp')}
          value={today.top_app ?? '—'}
          delta={topSeconds > 0 ? <TopAppTime seconds={topSeconds} /> : undefined}
          deltaDir="none"
          sub={share !== undefined ? `${share}%` : undefined}
          chart={<Sparkline values={series} color="#8b7cf0" />}
        />
        <StatTile
          icon={<KeyboardIcon />}
          label={t('dashboard.keypresses')}
          value={formatCount(today.keypresses, language)}
          delta={keysDelta?.text}
          deltaDir={keysDelta?.dir}
          sub={sub(keysDelta)}
          chart={<Sparkline values={series} color="#38bdf8" />}
        />
        <StatTile
          icon={<CameraIcon />}
          label={t('dashboard.screenshots')}
          value={String(today.screenshots)}
          delta={shotsDelta?.text}
          deltaDir={shotsDelta?.dir}
          sub={sub(shotsDelta)}
          chart={<Sparkline values={series} color="#34d399" />}
        />
      </div>
      <div className="vm-row2">
        <TimelineCard data={today} axis={axis} runs={timelineRuns(today.timeline, axis)} />
        <BreakdownCard byApp={today.by_app} />
      </div>
    </>
  );
}
