import { memo, type ReactNode } from 'react';
import { ArrowDownRightIcon, ArrowUpRightIcon } from './icons';
import { Phrased } from './Phrased';

type Props = {
  icon?: ReactNode;
  label: ReactNode;
  value: ReactNode;
  focal?: boolean;
  delta?: ReactNode;
  deltaDir?: 'up' | 'down' | 'none';
  sub?: ReactNode;
  chart?: ReactNode;
  muted?: boolean; // a figure this system cannot have, shown greyed
};

// Pure in its props: a screen that passes the same icon and chart elements again skips drawing it.
export const StatTile = memo(function StatTile({
  icon,
  label,
  value,
  focal = false,
  delta,
  deltaDir = 'up',
  sub,
  chart,
  muted = false,
}: Props) {
  const hasFoot = delta !== undefined || sub !== undefined || chart !== undefined;
  return (
    <div className={`vemto-stat${focal ? ' is-focal' : ''}${muted ? ' is-muted' : ''}`}>
      <div className="vemto-stat__top">
        {icon !== undefined ? <span className="vemto-stat__icon">{icon}</span> : null}
        <span className="vemto-stat__label">{typeof label === 'string' ? <Phrased>{label}</Phrased> : label}</span>
      </div>
      <div className="vemto-stat__value num">{value}</div>
      {hasFoot ? (
        <div className="vemto-stat__foot">
          {delta !== undefined ? (
            <span className={`vemto-stat__delta vemto-stat__delta--${deltaDir}`}>
              {deltaDir === 'up' ? <ArrowUpRightIcon /> : deltaDir === 'down' ? <ArrowDownRightIcon /> : null}
              {delta}
            </span>
          ) : null}
          {sub !== undefined ? <span className="vemto-stat__sub">{sub}</span> : null}
          {chart !== undefined ? <span className="vemto-stat__chart">{chart}</span> : null}
        </div>
      ) : null}
    </div>
  );
});
