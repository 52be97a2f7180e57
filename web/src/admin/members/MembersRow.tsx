import { memo } from 'react';
import type { RosterEntry } from '../../bridge/records';
import { paletteOf } from '../shared/adminFunctions';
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

const roleLabel = (role: string, labels: RowLabels) =>
  role === 'admin' ? labels.roleAdmin : role === 'owner' ? labels.roleOwner : labels.roleEmployee;

// One person of the Members table with the role badge; drawn again only when its entry changes.
export const MembersRow = memo(function MembersRow({ entry, index, labels, currentUserId, onEdit, onView }: Props) {
  const colours = paletteOf(index);
  return (
    <tr data-row={index}>
      <td>
        <MemberName entry={entry} index={index} youLabel={entry.id === currentUserId ? labels.you : undefined} />
      </td>
      <MemberLoginCell entry={entry} />
      <td>
        <span className="vemto-badge" style={{ background: colours.bg, color: colours.fg }}>
          {roleLabel(entry.role, labels)}
        </span>
      </td>
      <td>
        <MemberActions entry={entry} currentUserId={currentUserId} labels={labels} onEdit={onEdit} onView={onView} />
      </td>
    </tr>
  );
});
