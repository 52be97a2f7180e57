import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { invokeCommand } from '../../bridge/invoke';
import type { DashboardData } from '../../bridge/records';
import { Card } from '../../components/Card';
import { CameraIcon, ClockIcon, KeyboardIcon } from '../../components/icons';
import { Sparkline } from '../../components/Sparkline';
import { StatTile } from '../../components/StatTile';
import { recordAnswer } from '../common/answers';
import { dayDate, durationText, formatCount } from '../common/format';
import { nowSecond, startOfToday } from '../common/localDay';
import { useLatestPoll } from '../common/useLatestPoll';
import { useLanguage } from '../common/useLanguage';
import { BreakdownCard } from './BreakdownCard';
import { type Days, type DayView, nextDayView } from './dayView';
import { DAY_S, type Delta, percentChange, screenshotDifference, topAppShare } from './derive';
import { AppWindowIcon } from './icons';
import { TimelineCard } from './TimelineCard';

const POLL_MS = 3000;

const readDay = async (fromTs: number, toTs: number) =>
  recordAnswer<DashboardData>(await invokeCommand('dashboard_data', { fromTs, toTs }), 'dashboard_data', [
    'by_app',
    'timeline',
  ]);

async function readDays(): Promise<Days> {
  const dayStart = startOfToday();
  const now = nowSecond();
  const today = await readDay(dayStart, now);
  const previous = await readDay(dayStart - DAY_S, now - DAY_S);
  return { today, previous, dayStart, now };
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
  const [view, setView] = useState<DayView>();
  const [error, setError] = useState<string>();
  useLatestPoll({
    read: readDays,
    onAnswer: (answer) => {
      setView((shown) => nextDayView(shown, answer));
      setError(undefined);
    },
    onError: (err) => setError(String(err)),
    intervalMs: POLL_MS,
  });

  if (error !== undefined) return <Card>{t('dashboard.loadFailed', { error })}</Card>;
  if (!view) return <Card>{t('dashboard.loading')}</Card>;

  return <DashboardView view={view} />;
}

// The ready screen for today's answer against the previous day's.
function DashboardView({ view }: { view: DayView }) {
  const { today, previous, series } = view;
  const { t } = useTranslation('screens');
  const language = useLanguage();
  const sub = (delta: Delta | undefined) => (delta ? t('dashboard.vsYesterday') : t('dashboard.today'));
  const activeDelta = percentChange(today.total_active_s, previous.total_active_s);
  const keysDelta = percentChange(today.keypresses, previous.keypresses);
  const shotsDelta = screenshotDifference(today.screenshots, previous.screenshots);
  const topSeconds = today.by_app[0]?.total_s ?? 0;
  const share = topAppShare(today);
  const date = dayDate(view.dayStart, language);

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
        <TimelineCard byApp={today.by_app} empty={today.timeline.length === 0} axis={view.axis} runs={view.runs} />
        <BreakdownCard byApp={today.by_app} />
      </div>
    </>
  );
}
