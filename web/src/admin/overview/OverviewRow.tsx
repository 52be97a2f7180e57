import { memo } from 'react';
import type { RosterEntry } from '../../bridge/records';
import { focusColor, focusPercent, formatActiveTime, formatRelativeTime } from '../shared/adminFunctions';
import { MemberActions } from '../shared/MemberActions';
import { MemberLoginCell, MemberName } from '../shared/MemberName';
import type { RowLabels } from '../shared/rowLabels';

type Props = {
  entry: RosterEntry;
  index: number;
  labels: RowLabels;
  currentUserId: string | null | undefined;
  onEdit: (entry: RosterEntry) => void;
  onView: (entry: RosterEntry) => void;
};

// One row of today's roster; drawn again only when its own entry or the table's texts change.
export const OverviewRow = memo(function OverviewRow({ entry, index, labels, currentUserId, onEdit, onView }: Props) {
  const focus = focusPercent(entry.focus_pct_today);
  return (
    <tr data-row={index}>
      <td>
        <MemberName entry={entry} index={index} youLabel={entry.id === currentUserId ? labels.you : undefined} />
      </td>
      <MemberLoginCell entry={entry} />
      <td className="num">{formatRelativeTime(entry.last_seen, labels.language, labels.never)}</td>
      <td className="num" style={{ textAlign: 'center' }}>
        {entry.active_today_s === null ? '—' : formatActiveTime(entry.active_today_s)}
      </td>
      <td style={{ textAlign: 'right' }}>
        {focus !== null ? (
          <span className="vm-adminboard__focus" style={{ color: focusColor(focus) }}>
            {focus}%
          </span>
        ) : (
          <span className="vm-adminboard__focus muted">—</span>
        )}
      </td>
      <td>
        <MemberActions entry={entry} currentUserId={currentUserId} labels={labels} onEdit={onEdit} onView={onView} />
      </td>
    </tr>
  );
});
